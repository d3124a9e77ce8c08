/*
 * Registers FQuorvinEditorModule as the QuorvinEditor module's implementation.
 */
#include "QuorvinEditor.h"

#include "Modules/ModuleManager.h"

IMPLEMENT_MODULE(FQuorvinEditorModule, QuorvinEditor)
