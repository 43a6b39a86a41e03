/*
 * Keeps one hook set, built on first call and replaced in place by the reset.
 */
#include "mainwindow/MainFormHooks.h"

MainFormHooks& mainFormHooks()
{
    static MainFormHooks hooks;
    return hooks;
}

void resetMainFormHooks()
{
    mainFormHooks() = MainFormHooks{};
}
