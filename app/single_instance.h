// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One running program per settings file: a second start hands the files it
// was given to the first over a local socket and ends; the first adds them
// to its playlist and plays the first of them.
//
// The socket lives in $XDG_RUNTIME_DIR (else the temporary folder), named
// after the settings file, so that programs with their own settings (tests,
// a copy started from its build folder) run side by side. Only the user who
// started the program can connect to it.

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace korvel::ui {

// The socket name for a settings file.
QString instance_socket_name(const QString& settings_path);

// Hands `files` (absolute paths; none just brings the window forward) to
// the program already listening on `name`. True when one took them.
bool hand_to_running_instance(const QString& name, const QStringList& files, int timeout_ms = 2000);

// The first program's side: listens on `name` and calls `on_files` on the
// window thread with each list a later start hands over.
class InstanceServer : public QObject {
    Q_OBJECT
public:
    InstanceServer(const QString& name, std::function<void(const QStringList&)> on_files);
    // Whether it listens (a program that cannot still runs, alone).
    bool listening() const { return server_.isListening(); }
    QString error() const { return server_.errorString(); }

private:
    void take_connection();

    QLocalServer server_;
    std::function<void(const QStringList&)> on_files_;
};

}  // namespace korvel::ui
