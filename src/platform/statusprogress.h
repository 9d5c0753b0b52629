#pragma once
// Long work under way: while a save, a search, a merge, an export or the close runs, the busy
// cursor is over every window of the program and the right end of a status line reads
// "正在保存... 40%". The work holds the event loop, so the line is drawn at once, and only every
// few percent.

#include <QString>
#include <memory>

class QLabel;
class QWidget;

namespace platform {

class ProgressListener;

class StatusProgress {
 public:
  // Puts its label at the right end of the status panel's layout.
  explicit StatusProgress(QWidget* statusPanel);
  ~StatusProgress();
  StatusProgress(const StatusProgress&) = delete;
  StatusProgress& operator=(const StatusProgress&) = delete;

  // Shows the busy cursor and what is under way, with the percentage the work reports, for as
  // long as it lives, however the work ends.
  class Shown {
   public:
    Shown(StatusProgress& progress, const QString& what);
    ~Shown();
    Shown(const Shown&) = delete;
    Shown& operator=(const Shown&) = delete;

   private:
    StatusProgress& progress_;
    QString what_;
    int percent_ = -1;
    std::unique_ptr<platform::ProgressListener> listener_;
  };
  Shown Show(const QString& what) { return Shown(*this, what); }

  QLabel* Label() const { return label_; }

 private:
  QLabel* label_;
};

}  // namespace platform
