// Display surfaces and the display manager on Mesa: screens connecting and
// disconnecting, surfaces rebuilt by what changed, and frames drawn through
// the device, presented, and captured to PNG at present time.

#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Classes/RenderingAPI.h"
#include "Modules/ImageConversion/ImageConversion.h"
#include "PlatformDependent/iPhonePlayer/DisplayManager.h"
#include "PlatformDependent/iPhonePlayer/EngineSurfaces.h"
#include "PlatformDependent/iPhonePlayer/GLESDisplay.h"
#include "PlatformDependent/iPhonePlayer/PlayerEntry.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/TextureGLES.h"
#include "Runtime/GfxDevice/opengles/tests/DrawHelpers.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/LowerResBlitTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Interfaces/ICaptureScreenshot.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/tests/EngineTestSuite.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "PlatformDependent/iPhonePlayer/RenderingSurfaces.h"
#include "platform/corevideo/CVPixelBuffer.h"
#include "platform/opengles/EAGLContext.h"

namespace
{
std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb"))
    {
        uint8_t chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof(chunk), f)) > 0)
            bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(f);
    }
    return bytes;
}

// The screen-capture module as the player would have it: reads the
// presented frame back through the device and writes a PNG.
class FileCapture : public ICaptureScreenshot
{
public:
    std::string path;
    int width = 0, height = 0;
    int captures = 0;
    bool IsCaptureScreenshotRequested() override { return !path.empty(); }
    void CaptureScreenshot() override
    {
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
        if (GfxDeviceGLES::Current().CaptureScreenshot(0, 0, width, height, pixels.data()))
        {
            ImageReference image(width, height, width * 4, kTexFormatRGBA32, pixels.data());
            WriteImageToPNGFile(image, path.c_str());
            ++captures;
        }
        path.clear();
    }
};

// The lower-resolution copy draws through an engine texture object.
class DisplayTest : public EngineTestSuite<::testing::Test>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(EAGLIsAvailable());
        SetShellRenderingAPI(3);
        VirtualFileSystem::Create();
        DisplayManager::Initialize();
        InitRenderingGLES();
    }
    void TearDown() override
    {
        ModuleInterfaces::SetCaptureScreenshot(nullptr);
        if (m_Device != nullptr)
        {
            DestroyEngineBuffersAllDisplays();
            delete m_Device;
        }
        DisplayManager::Destroy();
        delete m_MainView;
        delete m_MainWindow;
        VirtualFileSystem::Destroy();
        SetShellRenderingAPI(0);
    }

    // The main display with a small rendering view, its surface, and the
    // device rendering into it.
    DisplayConnection& StartMainDisplay(double width, double height, float scale)
    {
        DisplayConnection& main = *DisplayManager::Instance().mainDisplay();
        m_MainWindow = new UIWindow(CGRect{0, 0, width, height});
        m_MainView = new UIView(CGRect{0, 0, width, height}, true);
        m_MainView->SetContentScaleFactor(scale);
        main.createWithWindow(m_MainWindow, m_MainView);
        main.recreateSurface(DefaultParams());
        m_Device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3x));
        EXPECT_NE(m_Device, nullptr);
        // Built before the device: the engine buffers come with this rebuild.
        EXPECT_TRUE(main.recreateSurface(DefaultParams()).engineBuffers);
        AfterMainSurfaceRecreated(main.surface()->engineColorBuffer, main.surface()->engineDepthBuffer);
        main.surface()->screenshotEnabled = 1;
        return main;
    }

    static RenderingSurfaceParams DefaultParams()
    {
        RenderingSurfaceParams params = {};
        params.renderWidth = params.renderHeight = -1;
        return params;
    }

    void DrawFrame(int width, int height)
    {
        m_Device->BeginFrame();
        m_Device->SetViewport(RectInt{0, 0, width, height});
        m_Device->Clear(kClearColor | kClearDepth, ColorRGBAf(0.0f, 0.25f, 0.0f, 1.0f), 1.0f, 0);
        TriangleScene scene(*m_Device);
        scene.Draw(ColorRGBAf(1.0f, 1.0f, 0.0f, 1.0f));
        m_Device->EndFrame();
    }

    // Presents through the manager and captures the frame to a PNG.
    std::vector<uint8_t> PresentAndCapture(const char* name, int width, int height)
    {
        FileCapture capture;
        capture.path = std::string(name) + ".png";
        capture.width = width;
        capture.height = height;
        ModuleInterfaces::SetCaptureScreenshot(&capture);
        DisplayManager::Instance().present();
        ModuleInterfaces::SetCaptureScreenshot(nullptr);
        EXPECT_EQ(capture.captures, 1);
        std::vector<uint8_t> bytes = ReadFileBytes(std::string(name) + ".png");
        std::remove((std::string(name) + ".png").c_str());
        return bytes;
    }

    void ExpectGolden(const std::vector<uint8_t>& bytes, const char* name)
    {
        const std::string golden = std::string(BRUME_DISPLAY_GOLDEN_DIR) + "/" + name + ".png";
        const char* update = std::getenv("BRUME_UPDATE_GOLDEN");
        if (update != nullptr && std::string(update) == "1")
        {
            FILE* f = std::fopen(golden.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
            return;
        }
        if (ReadFileBytes(golden) != bytes)
        {
            const std::string review = std::string(name) + ".new.png";
            if (FILE* f = std::fopen(review.c_str(), "wb"))
            {
                std::fwrite(bytes.data(), 1, bytes.size(), f);
                std::fclose(f);
            }
            ADD_FAILURE() << "frame differs from " << golden << "; the new one is " << review;
        }
    }

    GfxDeviceGLES* m_Device = nullptr;
    UIWindow* m_MainWindow = nullptr;
    UIView* m_MainView = nullptr;
};

TEST_F(DisplayTest, OneScreenAtStartAndSecondaryScreensFollowConnections)
{
    DisplayManager& manager = DisplayManager::Instance();
    EXPECT_EQ(manager.displayCount(), 1u);
    EXPECT_EQ(manager.mainDisplay(), manager.display(UIScreen::MainScreen()));

    UIScreen* external = UIScreen::Connect(48, 24, 1.0f);
    ASSERT_TRUE(manager.displayAvailable(external));
    DisplayConnection* connection = manager.display(external);
    EXPECT_EQ(connection->view(), nullptr);
    EXPECT_EQ(connection->surface(), nullptr);
    UIScreen* list[8];
    EXPECT_EQ(GetDisplayListCache(list, 8), 2);
    EXPECT_EQ(list[0], UIScreen::MainScreen());

    // The first resolution query makes a shown rendering view and a surface.
    int width = -1, height = -1;
    BrumeDisplayManager_DisplaySystemResolution(external, &width, &height);
    EXPECT_EQ(width, 48);
    EXPECT_EQ(height, 24);
    ASSERT_NE(connection->view(), nullptr);
    EXPECT_FALSE(connection->window()->hidden);
    ASSERT_NE(connection->surface(), nullptr);
    EXPECT_NE(connection->surfaceGLES()->systemFramebuffer, 0u);

    // Unknown screens leave the outputs alone.
    width = height = -7;
    BrumeDisplayManager_DisplayRenderingResolution(nullptr, &width, &height);
    EXPECT_EQ(width, -7);

    UIScreen::Disconnect(external);
    EXPECT_EQ(manager.displayCount(), 1u);
    EXPECT_EQ(GetDisplayListCache(list, 8), 1);

    // Nine external screens: the engine hears of eight screens in all.
    std::vector<UIScreen*> many;
    for (int i = 0; i < 9; ++i)
        many.push_back(UIScreen::Connect(8 + i, 8, 1.0f));
    EXPECT_EQ(manager.displayCount(), 10u);
    EXPECT_EQ(GetDisplayListCache(list, 8), 8);
    EXPECT_EQ(list[0], UIScreen::MainScreen());
    for (UIScreen* screen : many)
        UIScreen::Disconnect(screen);
    EXPECT_EQ(manager.displayCount(), 1u);
}

TEST_F(DisplayTest, RebuildsFollowWhatChanged)
{
    DisplayConnection& main = StartMainDisplay(16, 8, 2.0f);
    BrumeDisplaySurfaceGLES& surface = *main.surfaceGLES();
    EXPECT_EQ(surface.systemWidth, 32u);
    EXPECT_EQ(surface.systemHeight, 16u);
    // Drawn at the drawable's size: no target, the engine renders on screen.
    EXPECT_EQ(surface.targetFramebuffer, 0u);
    EXPECT_EQ(surface.systemColorBuffer, nullptr);

    const SurfaceRebuilds same = main.recreateSurface(DefaultParams());
    EXPECT_FALSE(same.systemBuffers || same.target || same.depth || same.engineBuffers);

    m_MainView->SetContentScaleFactor(1.0f);
    const SurfaceRebuilds scaled = main.recreateSurface(DefaultParams());
    EXPECT_TRUE(scaled.systemBuffers && scaled.target && scaled.depth && scaled.engineBuffers);
    EXPECT_EQ(surface.systemWidth, 16u);
    AfterMainSurfaceRecreated(surface.engineColorBuffer, surface.engineDepthBuffer);

    // Two requests before a present: the last wins, one rebuild.
    main.requestRenderingResolution(CGSize{4, 4});
    main.requestRenderingResolution(CGSize{8, 4});
    DrawFrame(16, 8);
    DisplayManager::Instance().present();
    EXPECT_FALSE(main.needRecreateSurface());
    EXPECT_EQ(surface.targetWidth, 8u);
    EXPECT_EQ(surface.targetHeight, 4u);
    EXPECT_NE(surface.targetFramebuffer, 0u);
    EXPECT_EQ(main.requestedRenderingSize().width, 8);
    // The device draws on the new surfaces afterwards.
    DrawFrame(8, 4);
    DisplayManager::Instance().present();
    EXPECT_EQ(m_Device->Api().glGetError(), GLenum(GL_NO_ERROR));

    // Sizes of zero follow the drawable again.
    main.requestRenderingResolution(CGSize{0, 0});
    DisplayManager::Instance().present();
    EXPECT_EQ(surface.targetWidth, 16u);
    EXPECT_EQ(surface.targetFramebuffer, 0u);
}

TEST_F(DisplayTest, PresentedFrameIsCapturedToItsGolden)
{
    DisplayConnection& main = StartMainDisplay(16, 16, 1.0f);
    const uint64_t presents = main.surfaceGLES()->context->PresentCount();
    DrawFrame(16, 16);
    const std::vector<uint8_t> png = PresentAndCapture("display-frame", 16, 16);
    ASSERT_FALSE(png.empty());
    ExpectGolden(png, "display-frame");
    EXPECT_EQ(main.surfaceGLES()->context->PresentCount(), presents + 1);

    // The same frame again gives the same bytes.
    DrawFrame(16, 16);
    EXPECT_EQ(PresentAndCapture("display-frame", 16, 16), png);
}

TEST_F(DisplayTest, LowerRenderingResolutionIsCopiedToTheSystemBuffers)
{
    DisplayConnection& main = StartMainDisplay(16, 16, 1.0f);
    main.requestRenderingResolution(CGSize{8, 8});
    DisplayManager::Instance().present();
    BrumeDisplaySurfaceGLES& surface = *main.surfaceGLES();
    ASSERT_NE(surface.targetFramebuffer, 0u);
    DrawFrame(8, 8);
    DisplayManager::Instance().present();
    // The system renderbuffer holds the frame scaled up to 16 x 16.
    std::vector<uint8_t> pixels(16 * 16 * 4);
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, surface.systemFramebuffer);
    glReadPixels(0, 0, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
    ImageReference image(16, 16, 64, kTexFormatRGBA32, pixels.data());
    dynamic_array<uint8_t> png(kMemTempAlloc);
    ASSERT_TRUE(ConvertImageToPNGBuffer(image, png));
    ExpectGolden(std::vector<uint8_t>(png.begin(), png.end()), "display-lower-resolution");

    // The copy went through the screen manager's blit texture: it names the
    // engine colour texture and has its size.
    LowerResBlitTexture* blit = GetScreenManager().GetLowerResBlitTexture();
    ASSERT_NE(blit, nullptr);
    EXPECT_EQ(blit, ScreenManagerBlitTexture());
    EXPECT_EQ(blit->GetDataWidth(), 8);
    EXPECT_EQ(blit->GetDataHeight(), 8);
    EXPECT_FLOAT_EQ(blit->GetTexelSizeX(), 0.125f);
    EXPECT_FLOAT_EQ(blit->GetTexelSizeY(), 0.125f);
    const TextureID proxy = blit->GetTextureID();
    const TextureGLES* record = GetTextureGLES(proxy);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name, surface.targetColorTexture);
    // Destroying it drops the identifier's record; the next copy makes another.
    Object::DestroyAndFree(blit);
    EXPECT_EQ(GetTextureGLES(proxy), nullptr);
    DrawFrame(8, 8);
    DisplayManager::Instance().present();
    EXPECT_NE(GetScreenManager().GetLowerResBlitTexture()->GetTextureID(), TextureID());
}

TEST_F(DisplayTest, TargetFromATextureCacheShowsTheSameFrame)
{
    DisplayConnection& main = StartMainDisplay(8, 8, 1.0f);
    BrumeDisplaySurfaceGLES& surface = *main.surfaceGLES();
    auto systemPixels = [&] {
        std::vector<uint8_t> pixels(8 * 8 * 4);
        GLint previous = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, surface.systemFramebuffer);
        glReadPixels(0, 0, 8, 8, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
        return pixels;
    };
    DrawFrame(8, 8);
    DisplayManager::Instance().present();
    const std::vector<uint8_t> direct = systemPixels();

    // The target's texture comes from a cache over a pixel buffer; the frame
    // drawn into it reaches the system buffers unchanged.
    const size_t bufferBytes = CVPixelBuffer::LiveBytes();
    RenderingSurfaceParams params = DefaultParams();
    params.useTextureCache = 1;
    EXPECT_TRUE(main.recreateSurface(params).target);
    AfterMainSurfaceRecreated(surface.engineColorBuffer, surface.engineDepthBuffer);
    ASSERT_NE(surface.textureCache, nullptr);
    ASSERT_NE(surface.pixelBuffer, nullptr);
    EXPECT_EQ(surface.targetColorTexture, GetGLTextureFromCVTextureCache(surface.textureCacheTexture));
    EXPECT_GT(CVPixelBuffer::LiveBytes(), bufferBytes);
    DrawFrame(8, 8);
    DisplayManager::Instance().present();
    EXPECT_EQ(systemPixels(), direct);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // Leaving the cache releases its texture, buffer and cache once.
    EXPECT_TRUE(main.recreateSurface(DefaultParams()).target);
    AfterMainSurfaceRecreated(surface.engineColorBuffer, surface.engineDepthBuffer);
    EXPECT_EQ(surface.textureCache, nullptr);
    EXPECT_EQ(surface.pixelBuffer, nullptr);
    EXPECT_EQ(CVPixelBuffer::LiveBytes(), bufferBytes);
    DrawFrame(8, 8);
    DisplayManager::Instance().present();
    EXPECT_EQ(systemPixels(), direct);
}
} // namespace
