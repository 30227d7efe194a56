#include <gtest/gtest.h>

#include <set>

#include "device/winuser.h"
#include "platform/DialogTemplate.h"
#include "platform/Resources.h"
#include "resources/ProgramResources.h"
#include "resources/ResourceIds.h"

namespace {

using namespace LayoutTemplate;

struct Pair {
  WORD portrait, landscape;
  const char16_t* caption;
};

constexpr Pair pairs[] = {
    {about, aboutLandscape, u"About KestrelCallerBox 2.0"},
    {options, optionsLandscape, u"KestrelCallerBox 2.0"},
    {folderPicker, folderPickerLandscape, u"KestrelCallerBox 2.0"},
    {extendedSearch, extendedSearchLandscape, u"KestrelCallerBox 2.0"},
    {searchResults, searchResultsLandscape, u"KestrelCallerBox 2.0"},
    {areaCodes, areaCodesLandscape, u"KestrelCallerBox 2.0"},
    {privateEditor, privateEditorLandscape, u"KestrelCallerBox 2.0"},
};

std::multiset<WORD> ids(const platform::DialogTemplate& t) {
  std::multiset<WORD> out;
  for (const auto& item : t.items) out.insert(item.id);
  return out;
}

// The layout moves a live control by the id the turned template gives it: every id of a
// landscape template must name a control of the portrait one, and at most one item may
// go without an id.
TEST(DialogResources, BothTemplatesOfEveryDialogNameTheSameControls) {
  const auto table = buildProgramResources();
  for (const Pair& p : pairs) {
    ASSERT_TRUE(table->dialogs.count(p.portrait) && table->dialogs.count(p.landscape)) << p.portrait;
    const auto portrait = platform::parseDialogTemplate(table->dialogs.at(p.portrait));
    const auto landscape = platform::parseDialogTemplate(table->dialogs.at(p.landscape));
    ASSERT_TRUE(portrait && landscape) << p.portrait;
    EXPECT_EQ(portrait->title, platform::TemplateName::named(p.caption)) << p.portrait;
    EXPECT_EQ(landscape->title, portrait->title) << p.portrait;
    const auto portraitIds = ids(*portrait);
    const auto landscapeIds = ids(*landscape);
    EXPECT_LE(portraitIds.count(0xFFFF), 1u) << p.portrait;
    for (WORD id : landscapeIds) EXPECT_EQ(landscapeIds.count(id), portraitIds.count(id)) << p.portrait << " " << id;
    // Only the results dialog's caption for the details is left out when the screen is turned.
    EXPECT_EQ(portraitIds.size() - landscapeIds.size(), p.portrait == searchResults ? 1u : 0u) << p.portrait;
  }
}

// What each edit lets the user do: scroll past its width, type digits only, change it at all.
TEST(DialogResources, EveryEditHasItsKindInBothTemplates) {
  constexpr DWORD kind = ES_AUTOHSCROLL | ES_NUMBER | ES_READONLY | ES_MULTILINE;
  struct Edit {
    WORD dialog, id;
    DWORD bits;
  } edits[] = {
      {options, 1035, ES_AUTOHSCROLL},          {options, 1015, ES_AUTOHSCROLL},
      {folderPicker, 1045, ES_READONLY | ES_AUTOHSCROLL},
      {extendedSearch, 1059, ES_AUTOHSCROLL},   {extendedSearch, 1060, ES_NUMBER},
      {extendedSearch, 1063, ES_NUMBER},        {searchResults, 1053, ES_MULTILINE | ES_READONLY},
      {searchResults, 1071, ES_AUTOHSCROLL},    {areaCodes, 1016, ES_READONLY},
      {areaCodes, 1072, ES_READONLY},           {areaCodes, 1071, ES_READONLY},
      {privateEditor, 1012, ES_NUMBER},         {privateEditor, 1061, ES_AUTOHSCROLL},
      {privateEditor, 1072, ES_AUTOHSCROLL},    {privateEditor, 1073, ES_AUTOHSCROLL},
  };
  const auto table = buildProgramResources();
  for (const Pair& p : pairs) {
    for (WORD id : {p.portrait, p.landscape}) {
      const auto t = platform::parseDialogTemplate(table->dialogs.at(id));
      ASSERT_TRUE(t) << id;
      for (const auto& item : t->items) {
        if (item.itemClass != platform::TemplateName::number(static_cast<WORD>(platform::ControlClass::edit))) continue;
        const Edit* edit = nullptr;
        for (const Edit& e : edits)
          if (e.dialog == p.portrait && e.id == item.id) edit = &e;
        ASSERT_NE(edit, nullptr) << id << " " << item.id;
        EXPECT_EQ(item.style & kind, edit->bits) << id << " " << item.id;
      }
    }
  }
}

}  // namespace
