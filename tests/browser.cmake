# The page in a real browser: pages made by quorvel-page, opened in Debian's chromium through
# playwright-core. Off by default: it needs `scripts/install-deps.sh browser` and `npm ci` in
# tests/browser.
option(QUORVEL_BROWSER_TESTS "Open quorvel-page's pages in chromium (needs node, npm ci and chromium)" OFF)
if(QUORVEL_BROWSER_TESTS)
  find_program(QUORVEL_NODE node REQUIRED)
  add_test(NAME BrowserPages
    COMMAND ${QUORVEL_NODE} ${CMAKE_CURRENT_SOURCE_DIR}/browser/page_in_browser.mjs
            ${CMAKE_CURRENT_BINARY_DIR}/browser)
  # The pages and the screenshot of the demo page stay in the build folder, under browser/.
  set_tests_properties(BrowserPages PROPERTIES
    ENVIRONMENT "QUORVEL_PAGE=$<TARGET_FILE:quorvel-page>"
    TIMEOUT 180
    LABELS browser)
  # Modern pages: the Nu HTML checker (needs java), axe-core, sorting, searching, a million rows.
  add_test(NAME ModernBrowserPages
    COMMAND ${QUORVEL_NODE} ${CMAKE_CURRENT_SOURCE_DIR}/browser/modern_page_in_browser.mjs
            ${CMAKE_CURRENT_BINARY_DIR}/browser-modern)
  set_tests_properties(ModernBrowserPages PROPERTIES
    ENVIRONMENT "QUORVEL_PAGE=$<TARGET_FILE:quorvel-page>"
    TIMEOUT 300
    LABELS browser)
endif()
