// The record upload's HTTP transport: a JSON POST that answers the status and
// body text, and rejects when no response arrives.

export interface PostResponse {
  status: number;
  body: string;
}

export type PostJson = (url: string, body: string) => Promise<PostResponse>;

const POST_TIMEOUT_MS = 30_000;

/** Sends from the page. Credentials stay home: the body carries everything the service needs. */
export const postJson: PostJson = async (url, body) => {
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
