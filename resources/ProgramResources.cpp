/*
 * Assembles the program's resource table by letting each window's module add its own entries.
 * Callers get the finished table as shared and read-only.
 */
#include "resources/ProgramResources.h"

#include "platform/Resources.h"
#include "resources/AboutResources.h"
#include "resources/AreaCodeResources.h"
#include "resources/CallHistoryResources.h"
#include "resources/CallPopupResources.h"
#include "resources/ExtendedSearchResources.h"
#include "resources/FolderPickerResources.h"
#include "resources/MainWindowResources.h"
#include "resources/OptionsResources.h"
#include "resources/PrivateSubscriberResources.h"
#include "resources/SearchResultsResources.h"

std::shared_ptr<const platform::ResourceTable> buildProgramResources() {
  auto table = std::make_shared<platform::ResourceTable>();
  table->highResolutionAware = true;
  // Dialog templates are stored by id with plain assignment, so ids must differ between modules;
  // otherwise a later call would replace an earlier one's template.
  addMainWindowResources(*table);
  addCallPopupResources(*table);
  addCallHistoryResources(*table);
  addAboutResources(*table);
  addOptionsResources(*table);
  addFolderPickerResources(*table);
  addExtendedSearchResources(*table);
  addSearchResultsResources(*table);
  addAreaCodeResources(*table);
  addPrivateSubscriberResources(*table);
  return table;
}
