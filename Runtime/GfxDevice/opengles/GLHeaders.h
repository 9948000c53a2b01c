#pragma once

// The OpenGL ES 3.2 core and extension declarations; the extension header
// needs the platform macros of the ES 2 header set.

#include <GLES3/gl32.h>
#include <GLES2/gl2platform.h>
#include <GLES2/gl2ext.h>
