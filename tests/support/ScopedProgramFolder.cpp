/*
 * Swaps an environment variable for the object's lifetime, with a flag telling an empty old value
 * from none.
 */
#include "support/ScopedProgramFolder.h"

ScopedProgramFolder::ScopedProgramFolder()
    : m_previous(qgetenv("BAZVIN_HOME")), m_hadPrevious(qEnvironmentVariableIsSet("BAZVIN_HOME"))
{
    qputenv("BAZVIN_HOME", m_dir.path().toLocal8Bit());
}

ScopedProgramFolder::~ScopedProgramFolder()
{
    if (m_hadPrevious)
        qputenv("BAZVIN_HOME", m_previous);
    else
        qunsetenv("BAZVIN_HOME");
}
