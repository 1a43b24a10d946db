export {
  conflictStore,
  currentFolder,
  displayedList,
  editingSnippetId,
  editorContent,
  editorHeight,
  editorReadOnly,
  type ReadOnlyReason,
  editorWidth,
  folderName,
  hiddenConflict,
  indexingProgress,
  isDirty,
  isLoading,
  leftPanelWidth,
  linkNotice,
  loadingSnippetIds,
  searchQuery,
  saveFailure,
  searchResults,
  selectedSnippetId,
  snippetContents,
  snippetList,
  type ConflictState,
  type IndexingProgress,
} from "./stores.ts";
export { aboutOpen } from "./about_popup.ts";
export { listenToMenu } from "./app_menu.ts";
export { heldByModal } from "./modal_hold.ts";
export { cardText } from "./card_text.ts";
export { createContentLoader, loadSnippetContent, type ContentLoader } from "./content_loader.ts";
export { scrollToIfNeeded, scrollToSnippet, type FeedView } from "./follow_selection.ts";
export { followLink, noNoteNamed, opensOutside } from "./follow_link.ts";
export { linkedFrom, linkedFromStore } from "./linked_from.ts";
export { showNote } from "./show_note.ts";
export { noteFileNames } from "./note_file_names.ts";
export { noteLinkOffers } from "./note_link_offers.ts";
export { autoLoadLastFolder } from "./auto_load_last_folder.ts";
export { mirrorStartLayout } from "./start_layout.ts";
export { autoSaveOnBlur } from "./auto_save_on_blur.ts";
export { askConflictChoice, resolveConflict, type ConflictChoice } from "./conflict_question.ts";
export { dateInputChanged, followDatePicker } from "./date_pick.ts";
export { createNewSnippet, openEditor, stopEditing } from "./editor_operations.ts";
export {
  cancelAutoSave,
  commitEditorDate,
  commitEditorTitle,
  editorTextChanged,
  editorTitleChanged,
} from "./editor_session.ts";
export { keepEditorSize, resizeEditor, takeEditorSize, type ResizeDirection } from "./editor_size.ts";
export { closeFolder, openFolder } from "./folder_operations.ts";
export { discardEdits, keepAsNewNote } from "./leave_unsaved_edits.ts";
export { knownModifiedTimes, resetKnownModifiedTimes } from "./known_modified_times.ts";
export { pickNewFolder, type PickForm } from "./pick_new_folder.ts";
export { dropRecentFolder, openRecentFolder } from "./recent_folder_operations.ts";
export { resync } from "./resync.ts";
export { asksForSpellChecking } from "./spell_checking.ts";
export { onSnippetDeleted, onSnippetRenamed, onSnippetSaved } from "./snippet_updates.ts";
export { handleGlobalKeydown, listenToWindow, resyncOnFocus } from "./window_events.ts";
export { confirmDelete } from "./confirm_delete.ts";
// What the views take from the layers below, so they import from one place.
export { sameSnippet, snippetFileName, snippetKey, type Snippet } from "../notes/snippet.ts";
export type { RecentFolder } from "../notes/config/app_config.ts";
export { getRecentFolders } from "../notes/config/recent_folders.ts";
export { setLeftPanelWidth } from "../notes/config/config_settings.ts";
export { isStorageSupported } from "../notes/storage.ts";
export { runSearch } from "../search/search_operations.ts";
export { holdFolderImage, type HeldImage } from "./folder_images.ts";
export { folderImagePath } from "../notes/folder_image_path.ts";
export { linkedFileName } from "../notes/note_links.ts";
export { attachImage, type Arrival, type Attached } from "./attach_image.ts";
