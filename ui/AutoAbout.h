#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class TAboutBox;
}

namespace zanto {

// "Info": the program's product name, version, copyright line and comments from the version
// information of its executable, with the application's icon (QGuiApplication::windowIcon()).
// Created once after the main window and shown modally; it never pauses a game.
class TAboutBox final : public QDialog {
    Q_OBJECT

public:
    // executable: whose version information to show; empty means the running program.
    explicit TAboutBox(QWidget* parent = nullptr, QString executable = {});
    ~TAboutBox() override;

    TAboutBox(const TAboutBox&) = delete;
    TAboutBox& operator=(const TAboutBox&) = delete;

    // Runs at every showing: the four labels and the icon from the version information. A file
    // without any leaves the labels as they are and the icon empty.
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;
    // Escape does not close the box; only "OK", Enter and the close box do.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ProgramIconMouseDown();
    void ProgramIconMouseUp();

    std::unique_ptr<Ui::TAboutBox> ui_;
    QString executable_;
};

} // namespace zanto
