# The AppStream file from its template. A home page and screenshots are
# listed only where the packager names them: the project has no public home
# of its own to point at. Included by install.cmake, and runs on its own too:
#   cmake -DKX_METAINFO_IN=IN -DKX_METAINFO_OUT=OUT -DKESTRIX_VERSION=V
#         [-DKESTRIX_HOMEPAGE=URL] [-DKESTRIX_SCREENSHOTS_URL=URL] -P metainfo.cmake
set(KX_METAINFO_LINKS "")
if(KESTRIX_HOMEPAGE)
  string(APPEND KX_METAINFO_LINKS "  <url type=\"homepage\">${KESTRIX_HOMEPAGE}</url>\n")
endif()
if(KESTRIX_SCREENSHOTS_URL)
  string(APPEND KX_METAINFO_LINKS "  <screenshots>\n")
  foreach(shot "vga|A game on the 8×8 board in VGA" "cga|The same game in CGA"
               "text|The same game in text mode, as in a terminal")
    string(REPLACE "|" ";" shot "${shot}")
    list(GET shot 0 mode)
    list(GET shot 1 caption)
    set(kind "")
    if(mode STREQUAL "vga")
      set(kind " type=\"default\"")
    endif()
    string(APPEND KX_METAINFO_LINKS "    <screenshot${kind}>\n"
                                    "      <caption>${caption}</caption>\n"
                                    "      <image>${KESTRIX_SCREENSHOTS_URL}/game-${mode}.png</image>\n"
                                    "    </screenshot>\n")
  endforeach()
  string(APPEND KX_METAINFO_LINKS "  </screenshots>\n")
endif()
configure_file(${KX_METAINFO_IN} ${KX_METAINFO_OUT} @ONLY)
