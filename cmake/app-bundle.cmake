# Assembles an application bundle the installer can install and start:
#   cmake -DBUNDLE=<folder>/Warderlyn.app -DVERSION=<version> -DEXECUTABLE=<program>
#         [-DTOOLS=<tool;...>] [-DWEB_EXTENSIONS=<module;...>] -P cmake/app-bundle.cmake
# Contents/MacOS holds the program (and the tool stand-ins, which it finds beside itself, and its
# web process extensions in web-extensions/);
# Contents/Info.plist names the program and the version; the helper and the three network
# extensions are there as bundles of their own, each with its identifier.

get_filename_component(name ${BUNDLE} NAME_WE)
file(REMOVE_RECURSE ${BUNDLE})
file(MAKE_DIRECTORY ${BUNDLE}/Contents/MacOS)
get_filename_component(program ${EXECUTABLE} NAME)
file(COPY ${EXECUTABLE} ${TOOLS} DESTINATION ${BUNDLE}/Contents/MacOS)
if(WEB_EXTENSIONS)
  file(COPY ${WEB_EXTENSIONS} DESTINATION ${BUNDLE}/Contents/MacOS/web-extensions)
endif()

function(write_info_plist folder identifier)
  file(WRITE ${folder}/Contents/Info.plist
"<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">
<plist version=\"1.0\">
<dict>
  <key>CFBundleIdentifier</key>
  <string>${identifier}</string>
  <key>CFBundleExecutable</key>
  <string>${ARGN}</string>
  <key>CFBundleShortVersionString</key>
  <string>${VERSION}</string>
  <key>CFBundleVersion</key>
  <string>${VERSION}</string>
</dict>
</plist>
")
endfunction()

write_info_plist(${BUNDLE} com.warderlyn.desktop ${program})
foreach(component
    "Library/LoginItems/WarderlynLoginHelper.app=login-helper"
    "PlugIns/WarderlynTunnelExtension.appex=tunnel-extension"
    "PlugIns/WarderlynFilterDataProvider.appex=filter-data-provider"
    "PlugIns/WarderlynFilterControlProvider.appex=filter-control-provider")
  string(REPLACE "=" ";" parts ${component})
  list(GET parts 0 place)
  list(GET parts 1 suffix)
  file(MAKE_DIRECTORY ${BUNDLE}/Contents/${place}/Contents)
  write_info_plist(${BUNDLE}/Contents/${place} com.warderlyn.desktop.${suffix})
endforeach()
