#pragma once
// The folder of a job of the program itself: a project whose channel 1 is a TCP client
// of a loopback peer, the job's script, and how the program is started on them
// ("TravinelStudio -i project.ptp job.pts -r", its own options, no display).
#include "core/representation.h"
#include "settings/projectfile.h"
#include "settings/scriptfile.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

class JobFolder {
public:
    JobFolder() : folder(dir.path() + QLatin1Char('/')) {}

    // Channel 1 of the project connects to the peer.
    void usePeer(quint16 port) { project.comm.CommChannelA = QStringLiteral("127.0.0.1:%1").arg(port); }

    void addSend(const QString& name, const QString& hex)
    {
        ProjectSendEntry entry;
        entry.name = name;
        entry.sequence.parseText(REPR_HEX, hex, 4096);
        project.sendSequences.append(entry);
    }
    void addReceive(const QString& name, const QString& hex)
    {
        ProjectReceiveEntry entry;
        entry.name = name;
        entry.sequence.parseText(REPR_HEX, hex, 4096);
        project.receiveSequences.append(entry);
    }
    // project.ptp and job.pts; false when either cannot be written.
    bool writeJob(const QString& script)
    {
        QFile file(folder + QStringLiteral("project.ptp"));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(projectFileBytes(project, automaticProjectFileVersion(project)));
        file.close();
        return writeScriptFile(folder + QStringLiteral("job.pts"), script);
    }
    QStringList jobArguments() const
    {
        return {QStringLiteral("-i"), folder + QStringLiteral("project.ptp"), folder + QStringLiteral("job.pts"),
                QStringLiteral("-r")};
    }
    // The user's own options stay untouched; "-i" needs no display.
    QProcessEnvironment environment(bool withWindow = false) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("HOME"), dir.path());
        if (withWindow)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        else
            env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        return env;
    }

    QTemporaryDir dir;
    QString folder;
    ProjectFileContent project;
};
