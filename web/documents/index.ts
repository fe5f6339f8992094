// The documents, for the rest of the front end: their page, loaded when first shown.
export const loadDocumentGenerator = async () => (await import('./DocumentGenerator')).DocumentGenerator;
