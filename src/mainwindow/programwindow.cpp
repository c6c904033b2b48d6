/*
 * Opens a script through ProjectLifecycle and, when asked, the project file that lies next to it.
 * A missing script file and an exception both end in a message on the host and a false result. The
 * project step comes only after the script is open, and what it returns does not change the
 * result.
 */
#include "mainwindow/programwindow.h"

#include "core/pathutil.h"
#include "settings/programoptions.h"
#include "settings/projectlifecycle.h"
#include "settings/projectpaths.h"

#include <QFileInfo>

namespace {
const QString kAutoSuffix = QStringLiteral("_auto");
} // namespace

bool openScriptAndAutoProject(ProjectLifecycle& lifecycle, ProgramOptions& options, ProjectHost& host,
                              const QString& scriptPathAndName, bool autoLoadProject,
                              const std::function<bool()>& mayReplaceProject)
{
    if (!QFileInfo(scriptPathAndName).isFile()) {
        host.showCriticalMessage(QStringLiteral("Could not find script file ") + scriptPathAndName);
        return false;
    }
    try {
        QString folder, name;
        splitPathAndName(scriptPathAndName, folder, name);
        if (!lifecycle.openScriptFile(folder, name, true))
            return false;
        if (autoLoadProject && name.endsWith(kAutoSuffix, Qt::CaseInsensitive)) {
            // For "pump_auto" the base is "pump", so pump.ptp is looked for in the script's own
            // folder.
            const QString base = name.left(name.size() - kAutoSuffix.size());
            const QString project = findFileIgnoringSuffixCase(folder, base, QStringLiteral(".ptp"));
            const PathOptions& paths = options.values.paths;
            const bool isOpenProject = base == paths.projectName && folder == paths.projectDirectory;
            // The question comes last, so the user is asked only when another project would really
            // be opened; an empty function counts as yes.
            if (!project.isEmpty() && !isOpenProject && (!mayReplaceProject || mayReplaceProject()))
                lifecycle.openProject(project, false, false);
        }
        return true;
    } catch (const std::exception&) {
        host.showCriticalMessage(QStringLiteral("Error while trying to open script ") + scriptPathAndName);
        return false;
    }
}
