#pragma once
// A readable case name for a table row of command-line arguments: "recover_simulate" for
// {"recover", "--simulate"}; no arguments at all and an empty argument have names of their own.

#include <QStringList>
#include <string>

#include "CaseNames.h"

namespace zx::test {

inline std::string ArgumentsName(const QStringList& arguments) {
    if (arguments.isEmpty()) return "NoArguments";
    std::string name;
    for (const QString& argument : arguments) {
        if (!name.empty()) name += '_';
        name += argument.isEmpty() ? "EmptyArgument" : NameFromText(argument.toStdString());
    }
    return name;
}

}  // namespace zx::test
