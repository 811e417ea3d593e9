# Writes the release zip and its SHA-256 sum (run by the zip target):
#   NAME    the package's name, lanwick-<version>-win64
#   FILES   what goes into it, in a folder of that name
#   OUTPUT  where NAME.zip and NAME.zip.sha256 go
set(stage ${OUTPUT}/stage)
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${stage}/${NAME})
file(COPY ${FILES} DESTINATION ${stage}/${NAME})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${OUTPUT}/${NAME}.zip --format=zip ${NAME}
                WORKING_DIRECTORY ${stage} COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE ${stage})
file(SHA256 ${OUTPUT}/${NAME}.zip sum)
file(WRITE ${OUTPUT}/${NAME}.zip.sha256 "${sum}  ${NAME}.zip\n")
