# The ten model files: content/models/*.json enciphered under the value key into the shipped
# content folder's "encrypted", under the same names. A step of its own, so that editing a level
# does not repaint every picture; the content tool refuses a set the game could not load.
file(GLOB TARNWICK_MODEL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/models/*.json)
if(NOT TARNWICK_MODEL_SOURCES)
  message(FATAL_ERROR "content/models holds no model files")
endif()
set(TARNWICK_MODEL_OUTPUTS)
foreach(_model ${TARNWICK_MODEL_SOURCES})
  get_filename_component(_name ${_model} NAME)
  list(APPEND TARNWICK_MODEL_OUTPUTS ${TARNWICK_CONTENT_DIR}/encrypted/${_name})
endforeach()
add_custom_command(
  OUTPUT ${TARNWICK_MODEL_OUTPUTS}
  COMMAND tarnwick-content models ${TARNWICK_CONTENT_DIR}/encrypted --source ${CMAKE_SOURCE_DIR}/content
  DEPENDS tarnwick-content ${TARNWICK_MODEL_SOURCES}
  COMMENT "Enciphering the model files into ${TARNWICK_CONTENT_DIR}/encrypted"
  VERBATIM)
add_custom_target(content_models DEPENDS ${TARNWICK_MODEL_OUTPUTS})
add_dependencies(content content_models)
