# The Debian package, made by CPack from an installed build under /usr:
#   cpack --config BUILD/CPackConfig.cmake -G DEB -B DIR
# Its run-time dependencies are read from the programs' linked libraries
# (dpkg-shlibdeps); what makes it whole on a desktop is recommended. The files
# that only a Debian package carries (changelog, copyright, lintian's overrides,
# compressed manual pages) are laid into CPack's staging folder by
# debian_staging.cmake, so that `cmake --install` keeps its plain layout.

set(LARKVAULT_HOMEPAGE_URL "https://www.larkvault.example/"
    CACHE STRING "Home page of the project, for the package's Homepage field")
set(LARKVAULT_PACKAGE_MAINTAINER "Lark Vault developers <packages@larkvault.example>"
    CACHE STRING "Name and address of whoever answers for the Debian package")
set(LARKVAULT_LICENSE_TEXT "All rights reserved by the Lark Vault developers. No licence to copy, modify or distribute the program is granted beyond what they grant in writing."
    CACHE STRING "Text of the licence that LARKVAULT_PROJECT_LICENSE names, for the package's copyright file")

# A native package: its version is the program's, so `larkvault-cli --version`
# and the package always agree. The changelog's newest entry must name it too.
set(larkvault_package_version ${PROJECT_VERSION})
set(larkvault_changelog ${CMAKE_CURRENT_LIST_DIR}/changelog)
file(STRINGS ${larkvault_changelog} larkvault_changelog_head LIMIT_COUNT 1)
string(REGEX MATCH "^larkvault \\(([^)]+)\\)" larkvault_changelog_match "${larkvault_changelog_head}")
if(NOT CMAKE_MATCH_1 STREQUAL larkvault_package_version)
  message(FATAL_ERROR "The newest entry of ${larkvault_changelog} is for version '${CMAKE_MATCH_1}', "
                      "the program is ${larkvault_package_version}: add an entry for it.")
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${CMAKE_BINARY_DIR}/packaging/copyright @ONLY)

set(CPACK_PACKAGE_NAME larkvault)
set(CPACK_PACKAGE_VERSION ${larkvault_package_version})
set(CPACK_PACKAGE_VENDOR "Lark Vault developers")
set(CPACK_PACKAGE_HOMEPAGE_URL ${LARKVAULT_HOMEPAGE_URL})
set(CPACK_PACKAGE_CONTACT ${LARKVAULT_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "encrypt and decrypt batches of files with AES under a password")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Lark Vault encrypts and decrypts batches of files and folders with AES under
a password, driven by rules: which file types are encrypted and which are
copied, whether a file is encrypted whole or only its head, and which
extension an encrypted file gets.

The package holds the window (larkvault), with its menu entry, icons and
encrypt and decrypt actions for the file managers, and the command-line
program larkvault-cli, with its manual pages and bash completion.

The file format has no salt, no key derivation and no integrity check: choose
a long password and keep a checksum of what matters.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${LARKVAULT_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${LARKVAULT_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The remembered password needs a secret store (the ones Qt's keychain library
# speaks to); a Wayland desktop needs Qt's Wayland platform; Chinese needs Qt's
# own translations and a CJK font; Nautilus's menu items need its Python binding.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "gnome-keyring | kwalletmanager, qt6-wayland, qt6-translations-l10n, fonts-noto-cjk, python3-nautilus")

set(CPACK_GENERATOR DEB)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian_staging.cmake)
# Read by debian_staging.cmake (CPack passes on every CPACK_ variable).
set(CPACK_LARKVAULT_CHANGELOG ${larkvault_changelog})
set(CPACK_LARKVAULT_COPYRIGHT ${CMAKE_BINARY_DIR}/packaging/copyright)
# The window's manual page names the manual under the prefix the build was
# configured for.
set(CPACK_LARKVAULT_CONFIGURED_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_LARKVAULT_LINTIAN_OVERRIDES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides)

include(CPack)
