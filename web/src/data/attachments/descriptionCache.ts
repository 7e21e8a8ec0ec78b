/// Descriptions of attached images by their address in note text ("/attachments/..."), kept for the
/// page's lifetime so that searches and prompts need not ask the database again.
export const descriptionCache = new Map<string, string>()
