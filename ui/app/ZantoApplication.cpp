#include "ZantoApplication.h"

#include <iostream>

namespace zanto {

namespace {

std::ostream* errorStream = &std::cerr;

} // namespace

ZantoApplication::ZantoApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool ZantoApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ReportError(error);
        return false;
    }
}

void ZantoApplication::SetErrorStream(std::ostream* stream)
{
    errorStream = stream != nullptr ? stream : &std::cerr;
}

void ZantoApplication::ReportError(const std::exception& error)
{
    *errorStream << "3d-Zanto: Fehler: " << error.what() << std::endl;
}

} // namespace zanto
