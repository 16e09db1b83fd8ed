# cmake -DIN=<schema> -DOUT=<copy> -P reference_proto.cmake
# Copies the schema under the package media.common.reference, so that the
# classes libprotobuf generates from it do not clash with ours.
file(READ ${IN} schema)
string(REPLACE "package media.common;" "package media.common.reference;" schema "${schema}")
file(WRITE ${OUT} "${schema}")
