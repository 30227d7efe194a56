#include "resources/ProgramResources.h"

#include "platform/Resources.h"
#include "resources/MainWindowResources.h"

std::shared_ptr<const platform::ResourceTable> buildProgramResources() {
  auto table = std::make_shared<platform::ResourceTable>();
  table->highResolutionAware = true;
  addMainWindowResources(*table);
  return table;
}
