// One QApplication for the whole test program (widgets and QProcess need it). It must go away
// before main() returns: destroyed by the exit handlers it would outlive parts of Qt.

#include <gtest/gtest.h>

#include <QApplication>

namespace {

class QtTestEnvironment final : public testing::Environment {
  public:
    void SetUp() override { application_ = std::make_unique<QApplication>(argc_, argv_); }
    void TearDown() override { application_.reset(); }

  private:
    int argc_ = 1;
    char name_[10] = "app_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};

[[maybe_unused]] testing::Environment* const kQtEnvironment =
    testing::AddGlobalTestEnvironment(new QtTestEnvironment);

}  // namespace
