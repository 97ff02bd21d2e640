// The record upload's HTTP transport: a JSON POST that answers the status and
// body text, and rejects when no response arrives. Inside the desktop window
// the host sends it (the page may reach only its own origin there).
import { isDesktopShell } from '../host/bridge';
import type { PostResponse } from '../host/hostShapes';
import { invoke } from '../host/invoke';

export type { PostResponse };

export type PostJson = (url: string, body: string) => Promise<PostResponse>;

export const POST_TRAINING_RECORDS = 'post_training_records';
const POST_TIMEOUT_MS = 30_000;

function isPostResponse(value: unknown): value is PostResponse {
  if (typeof value !== 'object' || value === null) return false;
  const answer = value as Record<string, unknown>;
  return typeof answer.status === 'number' && typeof answer.body === 'string';
}

/** Through the host, which checks the address, encrypts and times out. */
export const postThroughHost: PostJson = async (url, body) => {
  const answer = await invoke(POST_TRAINING_RECORDS, { url, body });
  if (!isPostResponse(answer)) throw new Error('the host answered the upload without a status');
  return answer;
};

/** Sends from the page. Credentials stay home: the body carries everything the service needs. */
export const postWithFetch: PostJson = async (url, body) => {
  const response = await fetch(url, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body,
    credentials: 'omit',
    cache: 'no-store',
    signal: AbortSignal.timeout(POST_TIMEOUT_MS),
  });
  // The status decides; a body that cannot be read does not undo an answer.
  const text = await response.text().catch(() => '');
  return { status: response.status, body: text };
};

export const postJson: PostJson = (url, body) => (isDesktopShell() ? postThroughHost(url, body) : postWithFetch(url, body));
