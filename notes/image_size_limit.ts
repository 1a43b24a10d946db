/** The largest picture a note shows, in bytes: the host holds to the same. */
export const IMAGE_SIZE_LIMIT = 20 * 1024 * 1024;
