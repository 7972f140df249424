# Built-in settings of the application. Everything the program needs is
# compiled in; presets override these cache variables (see CMakePresets.json).

set(WATTMERE_BMRS_ORIGIN "https://data.elexon.co.uk" CACHE STRING "Origin of the BMRS Insights API")
set(WATTMERE_NESO_ORIGIN "https://api.neso.energy" CACHE STRING "Origin of the NESO data portal")
set(WATTMERE_KESTRANE_ORIGIN "https://kestrane-proxy.corvane.invalid" CACHE STRING "Origin of the Kestrane proxy")
set(WATTMERE_STORAGE_ORIGIN "https://storage.corvane.invalid" CACHE STRING "Origin of the storage endpoint serving the update manifest")
set(WATTMERE_UPDATE_BUCKET "releases.corvane.invalid" CACHE STRING "Storage bucket of the update manifest")
set(WATTMERE_RELEASE_KEY "wattmere" CACHE STRING "Release key: folder of the manifest and name stem of the installer")
set(WATTMERE_SUPPORT_EMAIL "support@corvane.invalid" CACHE STRING "Support e-mail address")
set(WATTMERE_SIGNING_PUBLIC_KEY "" CACHE STRING "Base64 Ed25519 public key that signs installers")
set(WATTMERE_BUILD_NUMBER "1" CACHE STRING "Build number of this build")

configure_file(${CMAKE_SOURCE_DIR}/src/config/settings.h.in
               ${CMAKE_BINARY_DIR}/generated/wattmere/settings.h @ONLY)

add_library(wattmere_settings INTERFACE)
target_include_directories(wattmere_settings INTERFACE ${CMAKE_BINARY_DIR}/generated)
