import '@testing-library/jest-dom/vitest';
import { configure } from '@testing-library/react';

// findBy… and waitFor wait for their condition, not for the library's 1 s default.
configure({ asyncUtilTimeout: 20_000 });
