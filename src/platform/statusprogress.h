#pragma once
// Long work under way: while a save, a search, a merge, an export or the close runs, the busy
// cursor is over every window of the program and the right end of a status line reads
// "正在保存... 40%". The work holds the event loop, so the line is drawn at once, and only every
// few percent. Work that is over quickly shows nothing: the cursor and the line appear at the
// first report of progress after a tenth of a second, so a Save of a few thousand contacts
// neither flickers nor pays for drawing them.

#include <QString>
#include <chrono>
#include <memory>

class QLabel;
class QWidget;

namespace platform {

class ProgressListener;

class StatusProgress {
 public:
  static constexpr std::chrono::milliseconds kShowAfter{100};
  // Puts its label at the right end of the status panel's layout. Work shows from the first
  // report of progress once it has run for showAfter (at once for zero).
  explicit StatusProgress(QWidget* statusPanel, std::chrono::milliseconds showAfter = kShowAfter);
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
    void Display(int percent);  // percent: -1 before any report
    StatusProgress& progress_;
    QString what_;
    std::chrono::steady_clock::time_point start_;
    bool displayed_ = false;
    int percent_ = -1;
    std::unique_ptr<platform::ProgressListener> listener_;
  };
  Shown Show(const QString& what) { return Shown(*this, what); }

  QLabel* Label() const { return label_; }

 private:
  void Draw(const QString& text);
  QLabel* label_;
  std::chrono::milliseconds showAfter_;
};

}  // namespace platform
