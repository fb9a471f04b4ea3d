# One static library per source folder. Dependencies point one way: game folders use the
# engine; the board core uses nothing but the engine.

bv_library(bv_engine src/engine)
target_include_directories(bv_engine PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(bv_engine PUBLIC
  PkgConfig::SDL2 PkgConfig::LIBTHAI PkgConfig::NETTLE PkgConfig::CURL PkgConfig::SQLITE
  nlohmann_json::nlohmann_json spdlog::spdlog Threads::Threads)
target_compile_definitions(bv_engine PUBLIC
  BV_CONTENT_DIR="${BV_CONTENT_DIR}"
  BV_GENERATED_CONTENT_DIR="${BV_GENERATED_CONTENT_DIR}"
  BV_VERSION="${PROJECT_VERSION}"
  BV_SERVICES_PORT=${BV_SERVICES_PORT})

bv_library(bv_framework src/framework)
bv_library(bv_board src/board)
bv_library(bv_network src/network)
bv_library(bv_host src/host)
bv_library(bv_economy src/economy)
bv_library(bv_guide src/guide)
bv_library(bv_flow src/flow)

foreach(lib bv_framework bv_board bv_network bv_host bv_economy bv_guide bv_flow)
  target_link_libraries(${lib} PUBLIC bv_engine)
endforeach()

# Which game folder may use which (beyond the engine).
function(bv_uses lib)
  target_link_libraries(${lib} PUBLIC ${ARGN})
endfunction()
bv_uses(bv_network bv_framework)
bv_uses(bv_host bv_framework bv_board)  # analytics events name the board's types
bv_uses(bv_economy bv_framework bv_network bv_host bv_board)  # stored boosters are board types
bv_uses(bv_guide bv_board bv_economy bv_framework)
bv_uses(bv_flow bv_board bv_economy bv_framework bv_network bv_host bv_guide)

target_compile_definitions(bv_framework PUBLIC BV_TABLE_KEY="${BV_TABLE_KEY}")
target_compile_definitions(bv_framework PRIVATE
  BV_APP_ID="${BV_APP_ID}" BV_TERMS_URL="${BV_TERMS_URL}" BV_PRIVACY_URL="${BV_PRIVACY_URL}")
target_compile_definitions(bv_economy PUBLIC
  BV_PREFS_AES_KEY="${BV_PREFS_AES_KEY}" BV_PREFS_AES_IV="${BV_PREFS_AES_IV}")

# The level editor (./play --editor): its document, the live estimate and its scene.
bv_library(bv_editor src/editor)
target_link_libraries(bv_editor PUBLIC bv_flow)
target_compile_definitions(bv_editor PUBLIC
  BV_LEVELS_TOOL="${CMAKE_BINARY_DIR}/tools/levels/brightvale-levels")

# The app: everything but main() is a library, so its pieces can be tested.
file(GLOB_RECURSE bv_app_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/app/*.cpp)
list(FILTER bv_app_srcs EXCLUDE REGEX "/src/app/main\\.cpp$")
add_library(bv_app STATIC ${bv_app_srcs})
target_link_libraries(bv_app PUBLIC bv_flow bv_editor CLI11::CLI11)
add_executable(brightvale ${CMAKE_SOURCE_DIR}/src/app/main.cpp)
target_link_libraries(brightvale PRIVATE bv_app)

if(EXISTS ${CMAKE_SOURCE_DIR}/services/CMakeLists.txt)
  add_subdirectory(services)
endif()
if(EXISTS ${CMAKE_SOURCE_DIR}/tools/CMakeLists.txt)
  add_subdirectory(tools)
endif()
