#include "statusprogress.h"

#include <QBoxLayout>
#include <QLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QWidget>

#include "progress.h"

namespace platform {

namespace {
constexpr int kStepPercent = 5;  // drawn again only after this much more
}  // namespace

StatusProgress::StatusProgress(QWidget* statusPanel, std::chrono::milliseconds showAfter)
    : label_(new QLabel(statusPanel)), showAfter_(showAfter) {
  label_->setObjectName(QStringLiteral("StatusProgress"));
  label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  if (auto* layout = qobject_cast<QBoxLayout*>(statusPanel->layout())) {
    layout->addStretch(1);
    layout->addWidget(label_);
  }
}

StatusProgress::~StatusProgress() = default;

StatusProgress::Shown::Shown(StatusProgress& progress, const QString& what)
    : progress_(progress), what_(what), start_(std::chrono::steady_clock::now()) {
  if (progress_.showAfter_.count() <= 0) Display(-1);
  listener_ = std::make_unique<platform::ProgressListener>([this](double fraction) {
    const int percent = static_cast<int>(fraction * 100.0);
    if (!displayed_) {
      if (std::chrono::steady_clock::now() - start_ >= progress_.showAfter_) Display(percent);
      return;
    }
    if (percent_ >= 0 && percent < percent_ + kStepPercent) return;
    percent_ = percent;
    progress_.Draw(QStringLiteral("%1... %2%").arg(what_).arg(percent));
  });
}

void StatusProgress::Shown::Display(int percent) {
  displayed_ = true;
  percent_ = percent;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  progress_.Draw(percent < 0 ? what_ + QStringLiteral("...") : QStringLiteral("%1... %2%").arg(what_).arg(percent));
}

void StatusProgress::Draw(const QString& text) {
  label_->setText(text);
  // The work holds the event loop, which would give the label the room its text needs only
  // afterwards: the layout makes room now, or the text would show cut to its last characters.
  if (QLayout* layout = label_->parentWidget() ? label_->parentWidget()->layout() : nullptr) layout->activate();
  label_->repaint();
}

StatusProgress::Shown::~Shown() {
  listener_.reset();
  if (!displayed_) return;
  progress_.label_->clear();
  QGuiApplication::restoreOverrideCursor();
}

}  // namespace platform
