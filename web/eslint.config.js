import js from '@eslint/js';
import tseslint from 'typescript-eslint';
import reactHooks from 'eslint-plugin-react-hooks';

// The front end's floors, top to bottom, each with the folders it may import.
// A folder imports only from folders below it, never up and never sideways
// into a neighbour (the games, the ball sports and the assessment stand side
// by side). Tests may reach any floor: they put the program together.
const floors = {
  main: ['app', 'games', 'sports', 'assessment', 'sync', 'update', 'gameKit', 'accounts', 'records', 'engine', 'host', 'lib'],
  app: ['games', 'sports', 'assessment', 'gameKit', 'accounts', 'records', 'engine', 'host', 'lib'],
  games: ['gameKit', 'accounts', 'records', 'engine', 'host', 'lib'],
  sports: ['gameKit', 'accounts', 'records', 'engine', 'host', 'lib'],
  assessment: ['gameKit', 'accounts', 'records', 'engine', 'host', 'lib'],
  sync: ['accounts', 'records', 'host', 'lib'],
  update: ['host', 'lib'],
  gameKit: ['records', 'engine', 'host', 'lib'],
  accounts: ['records', 'host', 'lib'],
  records: ['engine', 'host', 'lib'],
  engine: ['host', 'lib'],
  host: ['lib'],
  lib: [],
};

const floorRules = Object.entries(floors).map(([folder, allowed]) => {
  const refused = Object.keys(floors).filter((other) => other !== folder && !allowed.includes(other));
  return {
    files: [`${folder}/**/*.{ts,tsx}`],
    ignores: ['**/*.test.{ts,tsx}'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: [
            {
              regex: `^(\\.\\./)+(${refused.join('|')})(/|$)`,
              message: `${folder}/ imports only from ${allowed.length ? allowed.join(', ') : 'no other folder'} (see "Where things are" in the README).`,
            },
          ],
        },
      ],
    },
  };
});

export default tseslint.config(
  { ignores: ['dist/**', 'node_modules/**'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    plugins: { 'react-hooks': reactHooks },
    rules: {
      ...reactHooks.configs.recommended.rules,
      // The shell refuses native dialogs; the UI must use its own.
      'no-alert': 'error',
      'no-restricted-globals': ['error', 'alert', 'confirm', 'prompt'],
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
    },
  },
  ...floorRules,
);
