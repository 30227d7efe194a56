/*
 * Builds the column of phone controls and keeps it in step with the scenes it is given. A click
 * does not act on the device itself: it packs the field values into a closure and hands that to
 * the sink, and the closure returns its outcome as a string. What changed comes back through
 * showScene, which sets labels, enabled buttons and check marks from the scene. The switch boxes
 * are made once, in the constructor, and matched to the scene's switches by index.
 */
#include "views/qt/PhonePanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QAbstractItemView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "messages/Messages.h"
#include "platform/ProgramSwitches.h"
#include "platform/Telephony.h"
#include "views/qt/DeviceInput.h"

namespace views::qt {
namespace {

QString panelText(const char* message) { return QString::fromUtf8(messages::tr(message)); }

// The call's state as the panel names it.
QString callStateWords(const std::string& state) {
  // Known states are translated; a state outside this list appears under its raw name rather than
  // as a blank.
  if (state == "offering") return panelText("offering");
  if (state == "dialing") return panelText("dialing");
  if (state == "connected") return panelText("connected");
  if (state == "idle") return panelText("idle");
  return QString::fromStdString(state);
}

}  // namespace

// The widgets belong to this panel as their Qt parent, so the raw pointers need no cleanup. The
// parameter is moved from here, so the connections below must use sink_.
PhonePanel::PhonePanel(ActionSink sink, QWidget* parent)
    : QWidget(parent),
      sink_(std::move(sink)),
      number_(new QLineEdit(this)),
      name_(new QLineEdit(this)),
      ring_(new QPushButton(panelText("Ring"), this)),
      dial_(new QPushButton(panelText("Dial"), this)),
      answer_(new QPushButton(panelText("Answer"), this)),
      hangUp_(new QPushButton(panelText("Hang up"), this)),
      call_(new QLabel(this)),
      window_(new QLabel(this)),
      line_(new QLabel(this)),
      keptLine_(new QComboBox(this)),
      keepLine_(new QPushButton(QStringLiteral("Keep"), this)) {
  number_->setPlaceholderText(QStringLiteral("0438251234"));
  name_->setPlaceholderText(panelText("optional"));
  auto* form = new QFormLayout;
  form->addRow(panelText("Number"), number_);
  form->addRow(panelText("Caller name"), name_);
  auto* buttons = new QGridLayout;
  buttons->addWidget(ring_, 0, 0);
  buttons->addWidget(dial_, 0, 1);
  buttons->addWidget(answer_, 1, 0);
  buttons->addWidget(hangUp_, 1, 1);
  auto* title = new QLabel(QStringLiteral("<b>") + panelText("Phone network") + QStringLiteral("</b>"), this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title);
  layout->addLayout(form);
  layout->addLayout(buttons);
  layout->addWidget(call_);
  layout->addWidget(window_);
  const auto& programSwitches = platform::programSwitches();
  for (std::size_t k = 0; k < programSwitches.size(); ++k) {
    auto* box = new QCheckBox(QString::fromStdString(programSwitches[k].label), this);
    layout->addWidget(box);
    switches_.push_back(box);
    // clicked is not emitted by setChecked, so showScene can update the box without sending the
    // switch back to the program.
    connect(box, &QCheckBox::clicked, this, [this, k](bool on) {
      // Only the index and the wanted state travel with the action; the switch is looked up again
      // when it runs.
      sink_([k, on]() -> std::string {
        return platform::programSwitches()[k].set(on) ? std::string() : "the program could not change it";
      });
    });
  }
  // Any value --line takes; the two that need no address are offered.
  keptLine_->setEditable(true);
  keptLine_->addItems({QStringLiteral("emulated"), QStringLiteral("modemmanager")});
  line_->setWordWrap(true);
  auto* keep = new QFormLayout;
  auto* keepRow = new QHBoxLayout;
  keepRow->addWidget(keptLine_, 1);
  keepRow->addWidget(keepLine_);
  keep->addRow(QStringLiteral("Next start"), keepRow);
  layout->addWidget(line_);
  layout->addLayout(keep);
  connect(keepLine_, &QPushButton::clicked, this, [this] {
    // The text is copied at the click, so later typing does not alter an action already handed
    // over.
    sink_([value = keptLine_->currentText().trimmed().toStdString()] { return platform::telephony::keepLineChoice(value); });
  });
  layout->addStretch();

  const auto number = [this] { return number_->text().trimmed().toStdString(); };
  connect(ring_, &QPushButton::clicked, this, [this, number] {
    sink_([n = number(), name = name_->text().trimmed().toStdString()] { return input::ring(n, name); });
  });
  // click() does nothing on a disabled button, so Return cannot ring while Ring is greyed out.
  connect(number_, &QLineEdit::returnPressed, ring_, &QPushButton::click);
  connect(dial_, &QPushButton::clicked, this, [this, number] { sink_([n = number()] { return input::dial(n); }); });
  connect(answer_, &QPushButton::clicked, this, [this] { sink_(input::answerCall); });
  connect(hangUp_, &QPushButton::clicked, this, [this] { sink_(input::hangUp); });
}

void PhonePanel::showScene(const Scene& scene) {
  const bool idle = scene.callState == "idle";
  QString call = panelText("Call: ") + callStateWords(scene.callState);
  // The number is added only outside idle: a dialled 123 reads "Call: dialing, 123" before
  // translation.
  if (!idle) call += QStringLiteral(", ") + QString::fromStdU16String(scene.callNumber);
  call_->setText(call);
  window_->setText(panelText("Call window: ") +
                   (!scene.callWindowExists ? panelText("none") : scene.callWindowShown ? panelText("shown") : panelText("hidden")));
  // A real line's calls ring from the line itself.
  ring_->setEnabled(idle && scene.lineKind == "emulated");
  line_->setText(panelText("Line: ") + QString::fromStdString(scene.lineStatus));
  // A choice being typed or picked from the open list must not be overwritten by a redraw. An
  // editable combo box holds the focus for its line edit, so hasFocus covers typing too.
  if (!keptLine_->hasFocus() && !keptLine_->view()->isVisible())
    keptLine_->setCurrentText(QString::fromStdString(scene.keptLine));
  dial_->setEnabled(idle);
  // Answer serves both calls that are not yet connected: one coming in and one dialled out.
  answer_->setEnabled(scene.callState == "offering" || scene.callState == "dialing");
  hangUp_->setEnabled(!idle);
  // The shorter list bounds the loop: with three boxes and two states, the third box keeps its
  // mark.
  for (std::size_t k = 0; k < switches_.size() && k < scene.switchesOn.size(); ++k)
    switches_[k]->setChecked(scene.switchesOn[k]);
}

}  // namespace views::qt
