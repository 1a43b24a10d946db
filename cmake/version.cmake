# The release, written only here: the build, the package, its changelog and man page, the metainfo and the
# interface all take it from these lines. The time is the date's in the changelog's form.
set(VELUMARK_VERSION 1.1.0)
set(VELUMARK_RELEASE_DATE 2027-01-03)
set(VELUMARK_RELEASE_TIME "Sun, 03 Jan 2027 00:00:00 +0000")
