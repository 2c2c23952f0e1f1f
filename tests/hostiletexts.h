#pragma once
// Topic texts made to hurt: every one that was found to hang the program for
// minutes or take gigabytes, each made here in a fraction of a second. Shared
// by the hostile-content tests, bench/hostile/hostile_case.cpp and the
// end-to-end benchmark of texts (bench/e2e/make_content.cpp), so that all
// three try the same texts.

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

namespace hostiletexts {

// A file the text needs, below "dados".
struct File {
    QString belowDados;
    QByteArray bytes;
};

struct Case {
    std::string name;  // a file name: letters, digits and "-"
    QString html;
    std::vector<File> files;
};

// Every hostile text, in the order of the reports that found them.
std::vector<Case> cases();
// One of them by name; throws std::out_of_range for another name.
Case caseNamed(const std::string& name);

// A content folder for the case below `folder` ("dados" with its files): the
// topic "Teste" first in the tree, holding the text, and a topic that lists
// "*" after it, so that the picture folder is the current one.
void writeContent(const Case& text, const QString& folder);

}  // namespace hostiletexts
