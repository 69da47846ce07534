// SPDX-License-Identifier: GPL-3.0-or-later
// One running program: a second start hands its files over the local
// socket and the first takes them; without a first, nothing is handed.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <QStringList>
#include <atomic>
#include <thread>

#include "app/program_icon.h"
#include "app/single_instance.h"
#include "tests/app/window_fixture.h"

namespace korvel::test {
namespace {

using ui::hand_to_running_instance;
using ui::instance_socket_name;
using ui::InstanceServer;

// Runs both sides in one process: the server lives on the test's thread, while each hand-over
// comes from a second thread.
TEST(SingleInstance, SecondStartHandsItsFilesToTheFirst)
{
    ensure_qt_app();
    TempDir dir;
    ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    // XDG_RUNTIME_DIR has to be set before this call, since the name is expected to lie under that
    // folder.
    const QString name = instance_socket_name(QString::fromStdString(dir.file("YM2149.INI")));
    EXPECT_TRUE(name.startsWith(QString::fromStdString(dir.path()))) << "in the runtime folder";
    EXPECT_NE(name, instance_socket_name(QStringLiteral("/elsewhere/YM2149.INI"))) << "one per settings file";

    EXPECT_FALSE(hand_to_running_instance(name, {QStringLiteral("/a.ym")}, 300)) << "nobody listens yet";

    std::vector<QStringList> received;
    // Declared after the list its callback fills, so the server is destroyed first and the
    // captured reference stays valid.
    InstanceServer server(name, [&](const QStringList& files) { received.push_back(files); });
    ASSERT_TRUE(server.listening()) << server.error().toStdString();

    for (const QStringList& files : {QStringList{QStringLiteral("/m/a.ym"), QStringLiteral("/m/b c.ym")},
                                     QStringList{}}) {
        // Holds -1 while the hand-over is under way, then 1 for taken or 0 for refused.
        std::atomic<int> handed{-1};
        std::thread second([&] { handed = hand_to_running_instance(name, files) ? 1 : 0; });
        const size_t before = received.size();
        // The sender's answer and the callback may come in either order, so both are awaited;
        // run_until keeps processing this thread's events meanwhile.
        ASSERT_TRUE(run_until([&] { return handed >= 0 && received.size() > before; }, 5000));
        second.join();
        EXPECT_EQ(handed, 1);
        EXPECT_EQ(received.back(), files) << "every file, in order; none just raises the window";
    }

    ::unsetenv("XDG_RUNTIME_DIR");
}

TEST(SingleInstance, StaleSocketIsTakenOver)
{
    ensure_qt_app();
    TempDir dir;
    const std::string path = dir.file("left-behind.socket");
    // What a program that crashed leaves: the socket's file, nobody behind it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    // Binding creates the socket's file, and closing the descriptor does not remove it.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    const QString name = QString::fromStdString(path);
    InstanceServer server(name, [](const QStringList&) {});
    // A plain bind to a path that already exists fails with EADDRINUSE, so listening here means
    // the leftover file was dealt with.
    EXPECT_TRUE(server.listening()) << server.error().toStdString();
}

TEST(ProgramIcon, HasEveryCommonSize)
{
    ensure_qt_app();
    const QIcon icon = ui::program_icon();
    ASSERT_FALSE(icon.isNull());
    // QIcon returns a smaller pixmap rather than enlarge a bitmap, so a largest picture of 48
    // would fail at 256.
    for (const int size : {16, 32, 48, 256}) EXPECT_EQ(icon.pixmap(size, size).width(), size);
    // The picture, not a blank: the corner is clear, the middle drawn.
    const QImage image = icon.pixmap(64, 64).toImage();
    // Alpha 0 is fully clear and 255 opaque; a uniform image could pass one of these checks but
    // not both.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(32, 32)), 255);
}

}  // namespace
}  // namespace korvel::test
