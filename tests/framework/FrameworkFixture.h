// A headless runtime on a virtual clock with its own content root and profile directory, so a
// test can write the tables and templates it needs.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/Audio.h"
#include "engine/Device.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/Sprite.h"
#include "engine/Store.h"
#include "engine/Template.h"
#include "framework/AppFace.h"
#include "framework/AudioMgr.h"
#include "framework/ConfigMgr.h"
#include "framework/Language.h"
#include "framework/Notice.h"
#include "framework/SoundManager.h"
#include "framework/TextScramble.h"
#include "framework/TimeMgr.h"

namespace fwtest {

// Many of the engine's services are shared by the whole process, so SetUp and TearDown both reset
// them. A derived SetUp must call this one before it writes content or uses a manager.
class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep runs in parallel processes, and tests within one
    // process, out of each other's files.
    dir_ = std::filesystem::temp_directory_path() / ("bv-fw-" + std::to_string(::getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so an old directory of the same name may be left over from a run
    // that broke off.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "content");
    std::filesystem::create_directories(dir_ / "profile");
    // The store is closed before the profile directory moves, so that the next access opens it in
    // the new place.
    Engine::Store::CloseShared();
    Engine::Device::SetProfileDirectory(dir_ / "profile");
    // The test's own content is listed ahead of the source tree, which supplies what the test does
    // not write, such as sound clips.
    Engine::Resources::SetRoots({dir_ / "content", std::filesystem::path(BV_TEST_SOURCE_DIR) / "content"});
    Engine::Sprites::SetContentRoots({(dir_ / "content").string(), std::string(BV_TEST_SOURCE_DIR) + "/content"});
    Engine::TemplateRegistry::Instance().ClearCache();
    Engine::Audio::Open(true);
    Common::GameCore::ConfigMgr::ResetInstance();
    Common::GameCore::AudioMgr::ResetInstance();
    Tilecraft::Core::SoundManager::ResetInstance();
    Common::GameCore::TimeMgr::Instance().Reset();
    Brightvale::NoticeCenter::Instance().Clear();
    Common::AppFace::AssembleAppFace(nullptr);
    Common::SetDeviceLanguage(Common::ELanguage::Other);
    // The runtime is created last, once the directories, roots and managers it may use are in
    // place.
    rt_ = std::make_unique<Engine::Runtime>();
  }
  void TearDown() override {
    // The runtime goes first, so its nodes are destroyed before the managers and the store are
    // reset.
    rt_.reset();
    Common::GameCore::AudioMgr::ResetInstance();
    Tilecraft::Core::SoundManager::ResetInstance();
    Common::GameCore::ConfigMgr::ResetInstance();
    Common::AppFace::AssembleAppFace(nullptr);
    Common::ResetDeviceLanguage();
    Engine::Store::CloseShared();
    Engine::Resources::SetRoots({});
    Engine::Sprites::SetContentRoots({BV_CONTENT_DIR, BV_GENERATED_CONTENT_DIR});
    Engine::TemplateRegistry::Instance().ClearCache();
    // With an error code remove_all does not throw, so a failed cleanup can't fail the test.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  void WriteContent(const std::string& path, const std::string& text) {
    auto p = dir_ / "content" / path;
    std::filesystem::create_directories(p.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // when the method returns. Binary mode keeps the bytes unchanged.
    std::ofstream(p, std::ios::binary) << text;
  }
  // Writes a table the way the build step does: scrambled with the game's key.
  void WriteTable(const std::string& name, const std::string& plainJson) {
    auto s = Common::GameCore::ScrambleUtf8(plainJson, Common::GameCore::ConfigMgr::Key());
    // A failed assertion leaves only this helper; the calling test is marked as failed but runs on
    // without the table.
    ASSERT_TRUE(s.has_value());
    WriteContent("Data/" + name + ".json", *s);
  }

  Engine::Runtime& Rt() { return *rt_; }

  std::filesystem::path dir_;
  std::unique_ptr<Engine::Runtime> rt_;
};

}  // namespace fwtest
