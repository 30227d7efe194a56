/*
 * Opens the phone-number module once and keeps the outcome, function or error text, for both
 * accessors.
 */
#include "directory/PhoneNumberModule.h"

#include <string>

#include "platform/ProgramModule.h"

namespace {

struct LoadedModule {
  ParsePhoneNumberFunction parse = nullptr;
  std::string error;
};

LoadedModule load() {
  LoadedModule module;
  module.parse = reinterpret_cast<ParsePhoneNumberFunction>(platform::openProgramModule(
      KCB_PHONE_NUMBER_MODULE_INSTALLED, KCB_PHONE_NUMBER_MODULE_BUILT, parsePhoneNumberSymbol, module.error));
  // Gives a reason when the opener left none, so a null parse comes with a text.
  if (module.parse == nullptr && module.error.empty())
    module.error = "the phone-number module " KCB_PHONE_NUMBER_MODULE_BUILT " is not installed";
  return module;
}

const LoadedModule& loaded() {
  // A failed load is kept too and not tried again.
  static const LoadedModule module = load();
  return module;
}

}  // namespace

ParsePhoneNumberFunction phoneNumberParser() { return loaded().parse; }

const std::string& phoneNumberModuleError() { return loaded().error; }
