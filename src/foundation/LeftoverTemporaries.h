#pragma once

// A save killed mid-write leaves its temporary file beside the file it was to replace. The
// start removes them, once it holds the program folder's lock: from the folders of the
// program folder where the program writes whole files (the folder itself, `common/`, the
// ad templates, the own ads' folders) and from the settings folder. The download and saved
// folders hold only what sellers sent, and are not searched.

#include <QStringList>

// The paths removed.
QStringList RemoveLeftoverTemporaries();
