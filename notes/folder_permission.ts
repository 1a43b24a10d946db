interface PermissionedHandle {
  queryPermission(descriptor: { mode: "readwrite" }): Promise<PermissionState>;
  requestPermission(descriptor: { mode: "readwrite" }): Promise<PermissionState>;
}

/** The handle's current read-write permission; never shows a prompt. */
export function queryFolderPermission(handle: FileSystemDirectoryHandle): Promise<PermissionState> {
  return (handle as unknown as PermissionedHandle).queryPermission({ mode: "readwrite" });
}

/** Asks for read-write permission; the browser prompts only while it handles a user action. */
export function requestFolderPermission(handle: FileSystemDirectoryHandle): Promise<PermissionState> {
  return (handle as unknown as PermissionedHandle).requestPermission({ mode: "readwrite" });
}
