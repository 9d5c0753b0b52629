// The history of changes to the records: every post, addition and deletion, every import and
// merge, taken back with Ctrl+Z (撤销) and done again with Ctrl+Y or Ctrl+Shift+Z (重做), for the
// whole run. The steps themselves are the journal's (data/changejournal.h); this keeps them in a
// QUndoStack and tells the user what happened in the status line.

#include <QAction>
#include <QLabel>
#include <QUndoStack>

#include "changejournal.h"
#include "contactschema.h"
#include "error.h"
#include "gbtext.h"
#include "statusprogress.h"
#include "textrules.h"
#include "tform1.h"

using publicfunction::Gb;
using publicfunction::ToQString;

namespace {

// One step of the journal on the stack. Pushing runs redo(); the step has been done already by
// then, so the first redo does nothing.
class RecordStepCommand : public QUndoCommand {
 public:
  RecordStepCommand(data::RecordStore& store, data::ChangeStep step)
      : QUndoCommand(ToQString(step.name)), store_(store), step_(std::move(step)) {}

  void undo() override { Run([this] { data::TakeBack(store_, step_); }); }
  void redo() override {
    if (!done_) {
      done_ = true;
      return;
    }
    Run([this] { data::DoAgain(store_, step_); });
  }
  int id() const override { return 1; }
  bool mergeWith(const QUndoCommand* other) override {
    const auto* next = static_cast<const RecordStepCommand*>(other);
    if (!data::JoinSteps(store_, step_, next->step_)) return false;
    setText(ToQString(step_.name));
    return true;
  }
  const data::ChangeStep& Step() const { return step_; }
  // What went wrong in the last undo or redo; nothing escapes into the stack's own code.
  static std::string TakeError() { return std::exchange(error_, std::string()); }

 private:
  template <class F>
  void Run(F&& restore) {
    try {
      restore();
    } catch (const std::exception& e) {
      error_ = e.what();
    }
  }
  data::RecordStore& store_;
  data::ChangeStep step_;
  bool done_ = false;
  static inline std::string error_;
};

}  // namespace

void TForm1::BuildRecordHistory() {
  undoStack_ = new QUndoStack(this);
  undoStack_->setObjectName(QStringLiteral("recordHistory"));
  undoStack_->setUndoLimit(kKeptSteps);
  journal_ = std::make_unique<data::ChangeJournal>(ClientDataSet1, [this](data::ChangeStep step) { StepDone(std::move(step)); });

  undoAction = new QAction(this);
  undoAction->setObjectName(QStringLiteral("undoAction"));
  undoAction->setShortcut(QKeySequence::Undo);
  redoAction = new QAction(this);
  redoAction->setObjectName(QStringLiteral("redoAction"));
  redoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
  // Inside an editor the keys take back typing first; elsewhere on the window, steps.
  for (QAction* action : {undoAction, redoAction}) {
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
  }
  const auto updateActions = [this] {
    undoAction->setEnabled(undoStack_->canUndo());
    redoAction->setEnabled(undoStack_->canRedo());
    undoAction->setText(undoStack_->canUndo() ? QStringLiteral("撤销 ") + undoStack_->undoText() : QStringLiteral("撤销"));
    redoAction->setText(undoStack_->canRedo() ? QStringLiteral("重做 ") + undoStack_->redoText() : QStringLiteral("重做"));
  };
  connect(undoStack_, &QUndoStack::indexChanged, this, updateActions);
  connect(undoStack_, &QUndoStack::undoTextChanged, this, updateActions);
  connect(undoStack_, &QUndoStack::redoTextChanged, this, updateActions);
  updateActions();
  Wire(undoAction, &QAction::triggered, &TForm1::Undo);
  Wire(redoAction, &QAction::triggered, &TForm1::Redo);
}

void TForm1::StepDone(data::ChangeStep step) {
  // Told while the store makes the change: only reading the store is allowed here.
  if (step.changes.size() == 1) TellAboutChange(step.changes.front());
  undoStack_->push(new RecordStepCommand(ClientDataSet1, std::move(step)));
}

void TForm1::TellAboutChange(const data::RecordChange& change) {
  if (!change.after) {
    std::string name = data::NameInContent(ClientDataSet1, change.before);
    if (name.empty()) name = Gb(u8"无姓名的记录");
    ShowStatus(Gb(u8"已删除 ") + name + Gb(u8", 按 Ctrl+Z 可恢复"));
    return;
  }
  // A new name that another record bears already: perhaps the same person twice, perhaps a
  // namesake. The record goes in either way; the user is told whose name it shares.
  const std::optional<size_t> other = data::NamesakeOf(ClientDataSet1, change);
  if (!other) {
    ShowStatus(std::string());
    return;
  }
  std::string introducer = ClientDataSet1.TextAt(*other, *ClientDataSet1.FindField(data::kFieldIntroducer));
  if (publicfunction::IsBlank(introducer)) introducer = Gb(u8"(无)");
  ShowStatus(Gb(u8"已有同名的人: ") + data::NameInContent(ClientDataSet1, change.after) + Gb(u8", 介绍人 ") + introducer +
             Gb(u8"。若是同一个人, 按 Ctrl+Z 撤销"));
}

void TForm1::ShowStatus(const std::string& message) { statusMessage->setText(ToQString(message)); }

void TForm1::ForgetRecordHistory() {
  undoStack_->clear();
  ShowStatus(std::string());
}

void TForm1::Undo() { StepThroughHistory(true); }
void TForm1::Redo() { StepThroughHistory(false); }

void TForm1::StepThroughHistory(bool back) {
  // What is being typed is posted first, as a step of its own: the latest thing the user did.
  ClientDataSet1.CheckBrowseMode();
  if (back ? !undoStack_->canUndo() : !undoStack_->canRedo()) return;
  const auto* command =
      static_cast<const RecordStepCommand*>(undoStack_->command(undoStack_->index() - (back ? 1 : 0)));
  if (command->Step().generation != ClientDataSet1.Generation()) {
    ForgetRecordHistory();
    throw platform::Error(Gb(u8"记录已经重新载入, 之前的修改无法再撤销或重做。"));
  }
  const std::string name = command->Step().name;
  {
    const auto shown = StatusProgress1->Show(back ? QStringLiteral("正在撤销") : QStringLiteral("正在重做"));
    if (back)
      undoStack_->undo();
    else
      undoStack_->redo();
  }
  if (const std::string error = RecordStepCommand::TakeError(); !error.empty()) throw platform::Error(error);
  ShowStatus(Gb(back ? u8"已撤销: " : u8"已重做: ") + name);
}

void TForm1::RunAsOneStep(const std::string& name, const std::function<void()>& change) {
  ClientDataSet1.CheckBrowseMode();  // typed text is a step of its own, not part of this one
  data::ChangeJournal::Step step(*journal_, name);
  change();
}

void TForm1::RunUnrecorded(const std::function<void()>& change) {
  ClientDataSet1.CheckBrowseMode();
  const data::ChangeJournal::Unrecorded unrecorded(*journal_);
  change();
}

bool TForm1::ImportAsOneStep(const std::string& name, const std::function<void()>& change) {
  RunAsOneStep(name, change);
  try {
    WriteDataFile();
  } catch (const std::exception& e) {
    ShowError(Gb(u8"导入的记录已经加入, 但数据文件没有写入 (保存或关闭程序时会再写):") + "\r\n" + e.what());
    return false;
  }
  return true;
}
