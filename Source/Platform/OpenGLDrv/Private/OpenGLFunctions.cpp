/*
 * Fills every entry point named in QV_GL_FUNCTIONS from EGL and stops at the first one missing.
 */
#include "OpenGLFunctions.h"

#include <EGL/egl.h>

bool FOpenGLFunctions::Load(const char*& OutMissing)
{
// Expanded once per list entry: "gl" #Name turns GetString into "glGetString", the pointer is cast
// to the member's type, and a null result reports that name. Members loaded before it keep their
// pointers and later ones stay null.
#define QV_GL_LOAD(Type, Name)                                                                                        \
    Name = reinterpret_cast<Type>(eglGetProcAddress("gl" #Name));                                                     \
    if (Name == nullptr)                                                                                              \
    {                                                                                                                 \
        OutMissing = "gl" #Name;                                                                                      \
        return false;                                                                                                 \
    }
    QV_GL_FUNCTIONS(QV_GL_LOAD)
#undef QV_GL_LOAD
    return true;
}
