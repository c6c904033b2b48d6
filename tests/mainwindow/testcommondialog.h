#pragma once
// The window's file dialog in tests: what was asked, and the answers in turn (a
// chosen path and file type, or a cancel; none left is a cancel).
#include "mainwindow/commondialog.h"

#include <QList>

#include <deque>

class TestCommonDialog : public CommonDialog {
public:
    struct Answer {
        bool accept = false;
        QString path;
        int filterIndex = 1;
    };
    QList<FileDialogRequest> requests;
    std::deque<Answer> answers;

    void choose(const QString& path, int filterIndex = 1) { answers.push_back({true, path, filterIndex}); }
    void cancel() { answers.push_back({}); }
    bool show(QWidget*, FileDialogRequest& request) override
    {
        requests.append(request);
        if (answers.empty())
            return false;
        const Answer answer = answers.front();
        answers.pop_front();
        if (!answer.accept)
            return false;
        request.fileName = answer.path;
        request.filterIndex = answer.filterIndex;
        return true;
    }
};
