# Copies the report templates (SRC) into the program's Etats folder (DST):
# the *.rpt.xml files only, their folders kept; their fixtures and expected
# texts stay in the source tree.
file(GLOB_RECURSE modeles RELATIVE ${SRC} ${SRC}/*.rpt.xml)
foreach(m ${modeles})
  get_filename_component(dossier ${m} DIRECTORY)
  file(COPY ${SRC}/${m} DESTINATION ${DST}/${dossier})
endforeach()
