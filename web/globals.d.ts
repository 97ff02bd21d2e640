// Build-time configuration injected by vite.config.ts.
declare const __UPDATE_BASE_URL__: string;
