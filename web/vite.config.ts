import { defineConfig } from 'vitest/config';

// The front end is served from the executable's own scheme; relative asset
// paths would break under nested routes, so keep them absolute.
export default defineConfig({
  base: '/',
  esbuild: { jsx: 'automatic' },
  define: {
    __UPDATE_BASE_URL__: JSON.stringify(process.env.TEMPOVIA_UPDATE_BASE_URL ?? ''),
    __RECORD_UPLOAD_TOKEN__: JSON.stringify(process.env.TEMPOVIA_RECORD_UPLOAD_TOKEN ?? ''),
  },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 4096,
  },
  test: {
    environment: 'jsdom',
    globals: true,
    setupFiles: ['./test/setup.ts'],
    include: ['**/*.test.{ts,tsx}'],
    passWithNoTests: true,
    exclude: ['node_modules/**', 'dist/**'],
    // Shared CI machines run loaded: a test's own conditions decide, not a short clock.
    testTimeout: 60_000,
    hookTimeout: 60_000,
  },
});
