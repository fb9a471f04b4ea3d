// Every clip the board plays by name is packaged.
#include <gtest/gtest.h>

#include "board/BoardSounds.h"
#include "engine/Resources.h"

TEST(BoardSounds, EveryClipTheBoardPlaysIsPackaged) {
  for (const std::string& name : Tilecraft::Game::Common::BoardSoundNames())
    EXPECT_TRUE(Engine::Resources::AudioFile("Audio/" + name)) << name;
}
