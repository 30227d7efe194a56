/*
 * Runs the about dialog through scripted steps and checks its lines, its picture, its colours and
 * that closing it by OK leaves the return hotkey disarmed. The bitmap is also read straight from
 * the module's resource table, header fields included.
 */
#include "dialogs/AboutDialog.h"

#include "ProgramDialogs.h"
#include "resources/AboutResources.h"
#include "resources/ResourceIds.h"

namespace {

using namespace dialogtest;
using namespace AboutControl;

class AboutDialogTest : public ProgramDialogs {};

TEST_F(AboutDialogTest, ShowsItsLinesAndPictureAndClosesOnOkWithTheHotkeyLeftDisarmed) {
  platform::WindowView w;
  EXPECT_EQ(run(LayoutTemplate::about, aboutDialogProc, {look(w), titleOk()}), IDOK);
  EXPECT_EQ(platform::toUtf8(w.title), "About KestrelCallerBox 2.0");
  EXPECT_EQ(text(w, productLine), "KestrelCallerBox Version 2.0");
  for (int id : {makerLine, telephoneLine, postalLine, webLine}) EXPECT_NE(text(w, id), "") << id;
  EXPECT_EQ(control(w, picture).imageType, IMAGE_BITMAP);
  EXPECT_NE(control(w, picture).image, 0u);
  EXPECT_FALSE(returnHotkeyArmed());
}

TEST_F(AboutDialogTest, PictureIsA256ColourBitmapOf49By60) {
  const platform::ResourceTable* table = platform::moduleResources(module_);
  ASSERT_NE(table, nullptr);
  const auto& image = table->bitmaps.at(ResourceId::aboutBitmap);
  EXPECT_EQ(image.width, 49);
  EXPECT_EQ(image.height, 60);
  const auto& b = image.bytes;
  // Puts n bytes together with the lowest first, as bitmap headers store them: 49, 0, 0, 0 gives
  // 49.
  auto word = [&b](std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= std::uint32_t(b[at + i]) << (8 * i);
    return v;
  };
  // A row of 49 one-byte pixels is padded to 52, so the size is 40 + 1024 + 3120 = 4184. Asserted,
  // since word reads the bytes unchecked.
  ASSERT_EQ(b.size(), 40u + 256 * 4 + 52 * 60);  // header, palette, rows padded to 4 bytes
  EXPECT_EQ(word(0, 4), 40u);
  EXPECT_EQ(word(4, 4), 49u);
  EXPECT_EQ(word(8, 4), 60u);
  EXPECT_EQ(word(14, 2), 8u);   // bits per pixel
  EXPECT_EQ(word(32, 4), 256u);  // colours used
}

TEST_F(AboutDialogTest, AnswersTheColourMessagesFromTheTheme) {
  settings.SkinID = 1;
  applyTheme();
  std::vector<platform::ColourAnswer> answers;
  // The colours are asked for in a step, because the dialog has to be open and in the foreground
  // then; the second step closes it so that run returns.
  run(LayoutTemplate::about, aboutDialogProc,
      {[&answers] { answers = platform::queryColours(platform::model::foreground()); }, titleOk()});
  ASSERT_EQ(answers.size(), 3u);
  for (const auto& a : answers) {
    ASSERT_TRUE(a.answered);
    EXPECT_EQ(a.brushColour, a.message == WM_CTLCOLORBTN ? RGB(255, 255, 225) : RGB(0, 0, 0));
  }
}

}  // namespace
