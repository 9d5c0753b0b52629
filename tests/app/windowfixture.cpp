#include "windowfixture.h"

#include <QTest>

#include "contactschema.h"
#include "filesystem.h"
#include "programfiles.h"
#include "recordstore.h"

namespace testsupport {

QApplication& Application() {
  static QApplication* application = [] {
    static int argc = 1;
    static char name[] = "rivavaru-tests";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);  // lives until the process ends
  }();
  return *application;
}

void TypeText(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() < 0x80) {
      QTest::keyClick(widget, static_cast<char>(c.unicode()));
    } else {
      QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
      QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }
}

void WriteDataFile(const std::string& path, const std::vector<Contact>& contacts) {
  data::RecordStore store;
  data::CreateContactStore(store);
  for (const Contact& contact : contacts) {
    store.Append();
    for (const auto& [field, text] : contact) store.FieldByName(field).SetAsString(text);
    store.Post();
  }
  store.SaveToFile(path);
  store.SetFileName("");
}

WindowTest::WindowTest() {
  Application();
  CopySkeleton(dir_.Path());
}

WindowTest::~WindowTest() {
  form_.reset();
  platform::ClearFaults();  // a fault a test injected never reaches the next test
}

void WindowTest::WithContacts(const std::vector<Contact>& contacts) {
  WriteDataFile(dir_.File(data::kDataFileName), contacts);
}

void WindowTest::WithPassword(const std::string& plain) {
  WriteBytes(dir_.File(data::kPasswordFileName), data::PasswordFileContent(plain));
}

void WindowTest::WithFile(const std::string& relative, const std::string& bytes) {
  WriteBytes(dir_.File(relative), bytes);
}

TForm1& WindowTest::Open() {
  form_.reset();  // one program per folder: the window before lets go of it first
  form_ = std::make_unique<TForm1>(dir_.Path(), dialogs_);
  form_->show();
  // As the user meets it: on the screen and drawn, with what waits for that (the birthday
  // reminder) done.
  if (!QTest::qWaitForWindowExposed(form_.get())) ADD_FAILURE() << "the window was not put on the screen";
  QApplication::processEvents();
  return *form_;
}

TForm1& WindowTest::OpenActive() {
  Open();
  form_->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  return *form_;
}

void WindowTest::Close() {
  form_->close();
  QApplication::processEvents();
  form_.reset();
}

}  // namespace testsupport
