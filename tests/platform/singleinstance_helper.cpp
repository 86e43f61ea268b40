// A stand-in program for the single-instance tests: takes the lock given as its argument and
// says on stdout what it became ("primary" or "secondary"); a primary then runs until killed and
// prints "activated" for every request from a later copy. A secondary exits with code 2.

#include "platform/singleinstance.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 64;
    platform::SingleInstance instance(QStringLiteral("bvtest"), QString::fromLocal8Bit(argv[1]));
    if (instance.tryAcquire() == platform::SingleInstance::Role::Secondary) {
        std::puts("secondary");
        return 2;
    }
    QObject::connect(&instance, &platform::SingleInstance::activationRequested, [] {
        std::puts("activated");
        std::fflush(stdout);
    });
    std::puts("primary");
    std::fflush(stdout);
    return QCoreApplication::exec();
}
