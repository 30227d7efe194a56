#include "resources/ProgramResources.h"

#include "platform/Resources.h"
#include "resources/CallHistoryResources.h"
#include "resources/CallPopupResources.h"

std::shared_ptr<const platform::ResourceTable> buildProgramResources() {
  auto table = std::make_shared<platform::ResourceTable>();
  table->highResolutionAware = true;
  addCallPopupResources(*table);
  addCallHistoryResources(*table);
  return table;
}
