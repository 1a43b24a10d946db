# The release version, written only here: the build, the package, the metainfo and the interface all take it from this line.
set(VELUMARK_VERSION 1.1.0)
