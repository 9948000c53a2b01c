#pragma once

// The GL entry points of the device, in table order. GL_CORE slots are looked
// up by their own name first; GL_SLOT slots only receive the variants the
// loader names (they have no core name of their own).

#include "Runtime/GfxDevice/opengles/GLHeaders.h"
#include "Runtime/GfxDevice/opengles/GLHeaders.h"

// Desktop-only functions have no type in the ES headers.
typedef void(GL_APIENTRYP PFNGLTEXIMAGE2DMULTISAMPLEPROC)(GLenum target, GLsizei samples, GLenum internalformat,
                                                          GLsizei width, GLsizei height, GLboolean fixedsamplelocations);
typedef void(GL_APIENTRYP PFNGLGETTEXTUREPARAMETERIVPROC)(GLuint texture, GLenum pname, GLint* params);
typedef void(GL_APIENTRYP PFNGLGETTEXTURELEVELPARAMETERIVPROC)(GLuint texture, GLint level, GLenum pname,
                                                               GLint* params);
typedef void(GL_APIENTRYP PFNGLDRAWBUFFERPROC)(GLenum buffer);
typedef void(GL_APIENTRYP PFNGLCLEARDEPTHPROC)(double depth);

#define BRUME_GL_ENTRY_POINTS(GL_CORE, GL_SLOT)                                                                        \
    GL_CORE(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation)                                                         \
    GL_CORE(PFNGLBLENDEQUATIONPROC, glBlendEquation)                                                                   \
    GL_CORE(PFNGLBLENDEQUATIONIPROC, glBlendEquationi)                                                                 \
    GL_CORE(PFNGLBLENDEQUATIONSEPARATEPROC, glBlendEquationSeparate)                                                   \
    GL_CORE(PFNGLBLENDEQUATIONSEPARATEIPROC, glBlendEquationSeparatei)                                                 \
    GL_CORE(PFNGLBLENDFUNCSEPARATEPROC, glBlendFuncSeparate)                                                           \
    GL_CORE(PFNGLBLENDFUNCSEPARATEIPROC, glBlendFuncSeparatei)                                                         \
    GL_CORE(PFNGLCOLORMASKPROC, glColorMask)                                                                           \
    GL_CORE(PFNGLCOLORMASKIPROC, glColorMaski)                                                                         \
    GL_CORE(PFNGLDEPTHFUNCPROC, glDepthFunc)                                                                           \
    GL_CORE(PFNGLDEPTHMASKPROC, glDepthMask)                                                                           \
    GL_CORE(PFNGLFINISHPROC, glFinish)                                                                                 \
    GL_CORE(PFNGLFLUSHPROC, glFlush)                                                                                   \
    GL_CORE(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer)                                               \
    GL_CORE(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)                                                     \
    GL_CORE(PFNGLFRAMEBUFFERTEXTURE3DOESPROC, glFramebufferTexture3D)                                                  \
    GL_CORE(PFNGLFRAMEBUFFERTEXTURELAYERPROC, glFramebufferTextureLayer)                                               \
    GL_CORE(PFNGLFRAMEBUFFERTEXTUREPROC, glFramebufferTexture)                                                         \
    GL_CORE(PFNGLFRAMEBUFFERTEXTUREMULTIVIEWOVRPROC, glFramebufferTextureMultiviewOVR)                                 \
    GL_CORE(PFNGLFRAMEBUFFERTEXTUREMULTISAMPLEMULTIVIEWOVRPROC, glFramebufferTextureMultisampleMultiviewOVR)           \
    GL_CORE(PFNGLFRONTFACEPROC, glFrontFace)                                                                           \
    GL_CORE(PFNGLGETACTIVEATTRIBPROC, glGetActiveAttrib)                                                               \
    GL_CORE(PFNGLGETACTIVEUNIFORMPROC, glGetActiveUniform)                                                             \
    GL_CORE(PFNGLGETATTRIBLOCATIONPROC, glGetAttribLocation)                                                           \
    GL_CORE(PFNGLGETERRORPROC, glGetError)                                                                             \
    GL_CORE(PFNGLGETINTEGERVPROC, glGetIntegerv)                                                                       \
    GL_CORE(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                                                                     \
    GL_CORE(PFNGLGETTEXPARAMETERIVPROC, glGetTexParameteriv)                                                           \
    GL_CORE(PFNGLGETUNIFORMIVPROC, glGetUniformiv)                                                                     \
    GL_CORE(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                                                         \
    GL_CORE(PFNGLGETVERTEXATTRIBIVPROC, glGetVertexAttribiv)                                                           \
    GL_CORE(PFNGLPOLYGONOFFSETPROC, glPolygonOffset)                                                                   \
    GL_CORE(PFNGLREADPIXELSPROC, glReadPixels)                                                                         \
    GL_CORE(PFNGLSCISSORPROC, glScissor)                                                                               \
    GL_CORE(PFNGLUNIFORM1FVPROC, glUniform1fv)                                                                         \
    GL_CORE(PFNGLUNIFORM1IPROC, glUniform1i)                                                                           \
    GL_CORE(PFNGLUNIFORM1IVPROC, glUniform1iv)                                                                         \
    GL_CORE(PFNGLUNIFORM1UIVPROC, glUniform1uiv)                                                                       \
    GL_CORE(PFNGLUNIFORM2FVPROC, glUniform2fv)                                                                         \
    GL_CORE(PFNGLUNIFORM2IVPROC, glUniform2iv)                                                                         \
    GL_CORE(PFNGLUNIFORM2UIVPROC, glUniform2uiv)                                                                       \
    GL_CORE(PFNGLUNIFORM3FVPROC, glUniform3fv)                                                                         \
    GL_CORE(PFNGLUNIFORM3IVPROC, glUniform3iv)                                                                         \
    GL_CORE(PFNGLUNIFORM3UIVPROC, glUniform3uiv)                                                                       \
    GL_CORE(PFNGLUNIFORM4FVPROC, glUniform4fv)                                                                         \
    GL_CORE(PFNGLUNIFORM4IVPROC, glUniform4iv)                                                                         \
    GL_CORE(PFNGLUNIFORM4UIVPROC, glUniform4uiv)                                                                       \
    GL_CORE(PFNGLUNIFORMMATRIX3FVPROC, glUniformMatrix3fv)                                                             \
    GL_CORE(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)                                                             \
    GL_CORE(PFNGLVIEWPORTPROC, glViewport)                                                                             \
    GL_CORE(PFNGLTEXIMAGE2DPROC, glTexImage2D)                                                                         \
    GL_CORE(PFNGLTEXIMAGE2DMULTISAMPLEPROC, glTexImage2DMultisample)                                                   \
    GL_CORE(PFNGLTEXPARAMETERIPROC, glTexParameteri)                                                                   \
    GL_CORE(PFNGLCOMPRESSEDTEXIMAGE2DPROC, glCompressedTexImage2D)                                                     \
    GL_CORE(PFNGLCOPYTEXIMAGE2DPROC, glCopyTexImage2D)                                                                 \
    GL_CORE(PFNGLCOPYTEXSUBIMAGE2DPROC, glCopyTexSubImage2D)                                                           \
    GL_CORE(PFNGLREADBUFFERPROC, glReadBuffer)                                                                         \
    GL_CORE(PFNGLTRANSFORMFEEDBACKVARYINGSPROC, glTransformFeedbackVaryings)                                           \
    GL_CORE(PFNGLGETACTIVEUNIFORMSIVPROC, glGetActiveUniformsiv)                                                       \
    GL_CORE(PFNGLGETUNIFORMBLOCKINDEXPROC, glGetUniformBlockIndex)                                                     \
    GL_CORE(PFNGLGETUNIFORMINDICESPROC, glGetUniformIndices)                                                           \
    GL_CORE(PFNGLGETACTIVEUNIFORMBLOCKIVPROC, glGetActiveUniformBlockiv)                                               \
    GL_CORE(PFNGLGETACTIVEUNIFORMBLOCKNAMEPROC, glGetActiveUniformBlockName)                                           \
    GL_CORE(PFNGLUNIFORMBLOCKBINDINGPROC, glUniformBlockBinding)                                                       \
    GL_CORE(PFNGLGETPROGRAMBINARYPROC, glGetProgramBinary)                                                             \
    GL_CORE(PFNGLPROGRAMBINARYPROC, glProgramBinary)                                                                   \
    GL_CORE(PFNGLPROGRAMPARAMETERIPROC, glProgramParameteri)                                                           \
    GL_CORE(PFNGLINVALIDATEFRAMEBUFFERPROC, glInvalidateFramebuffer)                                                   \
    GL_CORE(PFNGLMEMORYBARRIERPROC, glMemoryBarrier)                                                                   \
    GL_CORE(PFNGLBINDIMAGETEXTUREPROC, glBindImageTexture)                                                             \
    GL_SLOT(PFNGLTEXTUREVIEWOESPROC, glTextureView)                                                                    \
    GL_CORE(PFNGLGETPROGRAMINTERFACEIVPROC, glGetProgramInterfaceiv)                                                   \
    GL_CORE(PFNGLGETPROGRAMRESOURCENAMEPROC, glGetProgramResourceName)                                                 \
    GL_CORE(PFNGLGETPROGRAMRESOURCEIVPROC, glGetProgramResourceiv)                                                     \
    GL_CORE(PFNGLPROGRAMUNIFORM1FVPROC, glProgramUniform1fv)                                                           \
    GL_CORE(PFNGLPROGRAMUNIFORM1IVPROC, glProgramUniform1iv)                                                           \
    GL_CORE(PFNGLPROGRAMUNIFORM2FVPROC, glProgramUniform2fv)                                                           \
    GL_CORE(PFNGLPROGRAMUNIFORM2IVPROC, glProgramUniform2iv)                                                           \
    GL_CORE(PFNGLPROGRAMUNIFORM3FVPROC, glProgramUniform3fv)                                                           \
    GL_CORE(PFNGLPROGRAMUNIFORM3IVPROC, glProgramUniform3iv)                                                           \
    GL_CORE(PFNGLPROGRAMUNIFORM4FVPROC, glProgramUniform4fv)                                                           \
    GL_CORE(PFNGLPROGRAMUNIFORM4IVPROC, glProgramUniform4iv)                                                           \
    GL_CORE(PFNGLPROGRAMUNIFORMMATRIX2FVPROC, glProgramUniformMatrix2fv)                                               \
    GL_CORE(PFNGLPROGRAMUNIFORMMATRIX3FVPROC, glProgramUniformMatrix3fv)                                               \
    GL_CORE(PFNGLPROGRAMUNIFORMMATRIX4FVPROC, glProgramUniformMatrix4fv)                                               \
    GL_CORE(PFNGLPROGRAMUNIFORMMATRIX2X3FVPROC, glProgramUniformMatrix2x3fv)                                           \
    GL_CORE(PFNGLPROGRAMUNIFORMMATRIX3X2FVPROC, glProgramUniformMatrix3x2fv)                                           \
    GL_CORE(PFNGLPROGRAMUNIFORMMATRIX2X4FVPROC, glProgramUniformMatrix2x4fv)                                           \
    GL_CORE(PFNGLPROGRAMUNIFORMMATRIX4X2FVPROC, glProgramUniformMatrix4x2fv)                                           \
    GL_CORE(PFNGLPROGRAMUNIFORMMATRIX3X4FVPROC, glProgramUniformMatrix3x4fv)                                           \
    GL_CORE(PFNGLPROGRAMUNIFORMMATRIX4X3FVPROC, glProgramUniformMatrix4x3fv)                                           \
    GL_CORE(PFNGLPROGRAMUNIFORM1UIVPROC, glProgramUniform1uiv)                                                         \
    GL_CORE(PFNGLPROGRAMUNIFORM2UIVPROC, glProgramUniform2uiv)                                                         \
    GL_CORE(PFNGLPROGRAMUNIFORM3UIVPROC, glProgramUniform3uiv)                                                         \
    GL_CORE(PFNGLPROGRAMUNIFORM4UIVPROC, glProgramUniform4uiv)                                                         \
    GL_CORE(PFNGLFENCESYNCPROC, glFenceSync)                                                                           \
    GL_CORE(PFNGLCLIENTWAITSYNCPROC, glClientWaitSync)                                                                 \
    GL_CORE(PFNGLDELETESYNCPROC, glDeleteSync)                                                                         \
    GL_CORE(PFNGLGETSHADERPRECISIONFORMATPROC, glGetShaderPrecisionFormat)                                             \
    GL_SLOT(PFNGLFRAMEBUFFERTEXTURE2DMULTISAMPLEEXTPROC, glFramebufferTexture2DMultisample)                            \
    GL_CORE(PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC, glResolveMultisampleFramebufferAPPLE)                         \
    GL_CORE(PFNGLBLENDBARRIERPROC, glBlendBarrier)                                                                     \
    GL_CORE(PFNGLOBJECTLABELPROC, glObjectLabel)                                                                       \
    GL_CORE(PFNGLGETOBJECTLABELPROC, glGetObjectLabel)                                                                 \
    GL_CORE(PFNGLPUSHDEBUGGROUPPROC, glPushDebugGroup)                                                                 \
    GL_CORE(PFNGLPOPDEBUGGROUPPROC, glPopDebugGroup)                                                                   \
    GL_CORE(PFNGLLABELOBJECTEXTPROC, glLabelObjectEXT)                                                                 \
    GL_CORE(PFNGLGETOBJECTLABELEXTPROC, glGetObjectLabelEXT)                                                           \
    GL_CORE(PFNGLPUSHGROUPMARKEREXTPROC, glPushGroupMarkerEXT)                                                         \
    GL_CORE(PFNGLPOPGROUPMARKEREXTPROC, glPopGroupMarkerEXT)                                                           \
    GL_CORE(PFNGLDEBUGMESSAGECONTROLPROC, glDebugMessageControl)                                                       \
    GL_CORE(PFNGLDEBUGMESSAGECALLBACKPROC, glDebugMessageCallback)                                                     \
    GL_CORE(PFNGLDEBUGMESSAGEINSERTPROC, glDebugMessageInsert)                                                         \
    GL_CORE(PFNGLCOPYIMAGESUBDATAPROC, glCopyImageSubData)                                                             \
    GL_CORE(PFNGLTEXSTORAGE3DMULTISAMPLEPROC, glTexStorage3DMultisample)                                               \
    GL_CORE(PFNGLGETTEXTUREPARAMETERIVPROC, glGetTextureParameteriv)                                                   \
    GL_CORE(PFNGLGETTEXTURELEVELPARAMETERIVPROC, glGetTextureLevelParameteriv)                                         \
    GL_CORE(PFNGLDRAWARRAYSPROC, glDrawArrays)                                                                         \
    GL_CORE(PFNGLDRAWARRAYSINSTANCEDPROC, glDrawArraysInstanced)                                                       \
    GL_CORE(PFNGLDRAWARRAYSINDIRECTPROC, glDrawArraysIndirect)                                                         \
    GL_CORE(PFNGLDRAWELEMENTSINDIRECTPROC, glDrawElementsIndirect)                                                     \
    GL_CORE(PFNGLDRAWELEMENTSPROC, glDrawElements)                                                                     \
    GL_CORE(PFNGLDRAWELEMENTSBASEVERTEXPROC, glDrawElementsBaseVertex)                                                 \
    GL_CORE(PFNGLDRAWELEMENTSINSTANCEDPROC, glDrawElementsInstanced)                                                   \
    GL_CORE(PFNGLDRAWELEMENTSINSTANCEDBASEVERTEXPROC, glDrawElementsInstancedBaseVertex)                               \
    GL_CORE(PFNGLCLEARPROC, glClear)                                                                                   \
    GL_CORE(PFNGLCLEARCOLORPROC, glClearColor)                                                                         \
    GL_CORE(PFNGLCLEARDEPTHFPROC, glClearDepthf)                                                                       \
    GL_CORE(PFNGLCLEARSTENCILPROC, glClearStencil)                                                                     \
    GL_CORE(PFNGLDISPATCHCOMPUTEPROC, glDispatchCompute)                                                               \
    GL_CORE(PFNGLDISPATCHCOMPUTEINDIRECTPROC, glDispatchComputeIndirect)                                               \
    GL_CORE(PFNGLCREATESHADERPROC, glCreateShader)                                                                     \
    GL_CORE(PFNGLSHADERSOURCEPROC, glShaderSource)                                                                     \
    GL_CORE(PFNGLCOMPILESHADERPROC, glCompileShader)                                                                   \
    GL_CORE(PFNGLDELETESHADERPROC, glDeleteShader)                                                                     \
    GL_CORE(PFNGLGETSHADERIVPROC, glGetShaderiv)                                                                       \
    GL_CORE(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                                                             \
    GL_CORE(PFNGLGETSHADERSOURCEPROC, glGetShaderSource)                                                               \
    GL_CORE(PFNGLCREATEPROGRAMPROC, glCreateProgram)                                                                   \
    GL_CORE(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                                                                   \
    GL_CORE(PFNGLDETACHSHADERPROC, glDetachShader)                                                                     \
    GL_CORE(PFNGLUSEPROGRAMPROC, glUseProgram)                                                                         \
    GL_CORE(PFNGLLINKPROGRAMPROC, glLinkProgram)                                                                       \
    GL_CORE(PFNGLATTACHSHADERPROC, glAttachShader)                                                                     \
    GL_CORE(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                                                           \
    GL_CORE(PFNGLVALIDATEPROGRAMPROC, glValidateProgram)                                                               \
    GL_CORE(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                                                               \
    GL_CORE(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)                                                         \
    GL_CORE(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                                                               \
    GL_CORE(PFNGLBLITFRAMEBUFFERPROC, glBlitFramebuffer)                                                               \
    GL_CORE(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)                                                 \
    GL_CORE(PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC, glGetFramebufferAttachmentParameteriv)                       \
    GL_CORE(PFNGLDRAWBUFFERPROC, glDrawBuffer)                                                                         \
    GL_CORE(PFNGLDRAWBUFFERSPROC, glDrawBuffers)                                                                       \
    GL_CORE(PFNGLCLEARDEPTHPROC, glClearDepth)                                                                         \
    GL_CORE(PFNGLTEXIMAGE3DPROC, glTexImage3D)                                                                         \
    GL_CORE(PFNGLTEXSUBIMAGE2DPROC, glTexSubImage2D)                                                                   \
    GL_CORE(PFNGLTEXSUBIMAGE3DPROC, glTexSubImage3D)                                                                   \
    GL_CORE(PFNGLTEXSTORAGE2DPROC, glTexStorage2D)                                                                     \
    GL_CORE(PFNGLTEXSTORAGE3DPROC, glTexStorage3D)                                                                     \
    GL_CORE(PFNGLTEXSTORAGE2DMULTISAMPLEPROC, glTexStorage2DMultisample)                                               \
    GL_CORE(PFNGLTEXBUFFERPROC, glTexBuffer)                                                                           \
    GL_SLOT(PFNGLCOMPRESSEDTEXIMAGE3DPROC, compressedTexImage3DLevels)                                                 \
    GL_CORE(PFNGLCOMPRESSEDTEXSUBIMAGE2DPROC, glCompressedTexSubImage2D)                                               \
    GL_CORE(PFNGLCOMPRESSEDTEXSUBIMAGE3DPROC, glCompressedTexSubImage3D)                                               \
    GL_CORE(PFNGLTEXPARAMETERIVPROC, glTexParameteriv)                                                                 \
    GL_CORE(PFNGLTEXPARAMETERFPROC, glTexParameterf)                                                                   \
    GL_CORE(PFNGLGENERATEMIPMAPPROC, glGenerateMipmap)                                                                 \
    GL_CORE(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers)                                                             \
    GL_CORE(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers)                                                       \
    GL_CORE(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer)                                                             \
    GL_CORE(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage)                                                       \
    GL_CORE(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, glRenderbufferStorageMultisample)                                 \
    GL_CORE(PFNGLGETRENDERBUFFERPARAMETERIVPROC, glGetRenderbufferParameteriv)                                         \
    GL_CORE(PFNGLGENBUFFERSPROC, glGenBuffers)                                                                         \
    GL_CORE(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                                                                   \
    GL_CORE(PFNGLBINDBUFFERPROC, glBindBuffer)                                                                         \
    GL_CORE(PFNGLBINDBUFFERBASEPROC, glBindBufferBase)                                                                 \
    GL_CORE(PFNGLBUFFERDATAPROC, glBufferData)                                                                         \
    GL_CORE(PFNGLBUFFERSUBDATAPROC, glBufferSubData)                                                                   \
    GL_CORE(PFNGLMAPBUFFEROESPROC, glMapBufferOES)                                                                     \
    GL_CORE(PFNGLMAPBUFFERRANGEPROC, glMapBufferRange)                                                                 \
    GL_CORE(PFNGLUNMAPBUFFERPROC, glUnmapBuffer)                                                                       \
    GL_CORE(PFNGLFLUSHMAPPEDBUFFERRANGEPROC, glFlushMappedBufferRange)                                                 \
    GL_CORE(PFNGLGETINTEGERI_VPROC, glGetIntegeri_v)                                                                   \
    GL_CORE(PFNGLCOPYBUFFERSUBDATAPROC, glCopyBufferSubData)                                                           \
    GL_CORE(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                                                               \
    GL_CORE(PFNGLISVERTEXARRAYPROC, glIsVertexArray)                                                                   \
    GL_CORE(PFNGLVERTEXATTRIB4FPROC, glVertexAttrib4f)                                                                 \
    GL_CORE(PFNGLVERTEXATTRIB4FVPROC, glVertexAttrib4fv)                                                               \
    GL_CORE(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)                                                       \
    GL_CORE(PFNGLVERTEXATTRIBIPOINTERPROC, glVertexAttribIPointer)                                                     \
    GL_CORE(PFNGLDISABLEVERTEXATTRIBARRAYPROC, glDisableVertexAttribArray)                                             \
    GL_CORE(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)                                               \
    GL_CORE(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)                                                         \
    GL_CORE(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                                                               \
    GL_CORE(PFNGLBINDTRANSFORMFEEDBACKPROC, glBindTransformFeedback)                                                   \
    GL_CORE(PFNGLDELETETRANSFORMFEEDBACKSPROC, glDeleteTransformFeedbacks)                                             \
    GL_CORE(PFNGLGENTRANSFORMFEEDBACKSPROC, glGenTransformFeedbacks)                                                   \
    GL_CORE(PFNGLBEGINTRANSFORMFEEDBACKPROC, glBeginTransformFeedback)                                                 \
    GL_CORE(PFNGLENDTRANSFORMFEEDBACKPROC, glEndTransformFeedback)                                                     \
    GL_CORE(PFNGLCULLFACEPROC, glCullFace)                                                                             \
    GL_CORE(PFNGLPATCHPARAMETERIPROC, glPatchParameteri)                                                               \
    GL_CORE(PFNGLSTENCILMASKPROC, glStencilMask)                                                                       \
    GL_CORE(PFNGLSTENCILFUNCSEPARATEPROC, glStencilFuncSeparate)                                                       \
    GL_CORE(PFNGLSTENCILOPSEPARATEPROC, glStencilOpSeparate)                                                           \
    GL_CORE(PFNGLISENABLEDPROC, glIsEnabled)                                                                           \
    GL_CORE(PFNGLENABLEPROC, glEnable)                                                                                 \
    GL_CORE(PFNGLDISABLEPROC, glDisable)                                                                               \
    GL_CORE(PFNGLPIXELSTOREIPROC, glPixelStorei)                                                                       \
    GL_CORE(PFNGLPOLYGONMODENVPROC, glPolygonMode)                                                                     \
    GL_CORE(PFNGLBEGINQUERYPROC, glBeginQuery)                                                                         \
    GL_CORE(PFNGLENDQUERYPROC, glEndQuery)                                                                             \
    GL_CORE(PFNGLGENQUERIESPROC, glGenQueries)                                                                         \
    GL_CORE(PFNGLDELETEQUERIESPROC, glDeleteQueries)                                                                   \
    GL_CORE(PFNGLGETQUERYOBJECTUI64VEXTPROC, glGetQueryObjectui64v)                                                    \
    GL_CORE(PFNGLGENTEXTURESPROC, glGenTextures)                                                                       \
    GL_CORE(PFNGLACTIVETEXTUREPROC, glActiveTexture)                                                                   \
    GL_CORE(PFNGLBINDTEXTUREPROC, glBindTexture)                                                                       \
    GL_CORE(PFNGLDELETETEXTURESPROC, glDeleteTextures)                                                                 \
    GL_SLOT(PFNGLTEXPAGECOMMITMENTEXTPROC, glTexPageCommitment)                                                        \
    GL_CORE(PFNGLGENSAMPLERSPROC, glGenSamplers)                                                                       \
    GL_CORE(PFNGLDELETESAMPLERSPROC, glDeleteSamplers)                                                                 \
    GL_CORE(PFNGLBINDSAMPLERPROC, glBindSampler)                                                                       \
    GL_CORE(PFNGLSAMPLERPARAMETERIPROC, glSamplerParameteri)                                                           \
    GL_CORE(PFNGLGETSTRINGIPROC, glGetStringi)                                                                         \
    GL_CORE(PFNGLGETSTRINGPROC, glGetString)                                                                           \
    GL_CORE(PFNGLGETINTERNALFORMATIVPROC, glGetInternalformativ)

struct GLEntryPoints
{
#define BRUME_GL_MEMBER(type, name) type name = nullptr;
    BRUME_GL_ENTRY_POINTS(BRUME_GL_MEMBER, BRUME_GL_MEMBER)
#undef BRUME_GL_MEMBER
};
